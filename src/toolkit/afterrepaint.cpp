/*
 * Carries the work in an object that is posted a low-priority event; handling that event runs the
 * work once, and the carrier then deletes itself.
 */
#include "toolkit/afterrepaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace {

class AfterRepaint : public QObject
{
public:
    AfterRepaint(QObject *context, std::function<void()> work)
        : QObject(context)
        , m_work(std::move(work))
    {
    }

    static QEvent::Type type()
    {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != type())
            return QObject::event(event);
        // The work may delete the context and this child with it, so it runs from a local copy,
        // and no member is touched after the call.
        const std::function<void()> work = std::move(m_work);
        deleteLater();
        work();
        return true;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void Toolkit::afterRepaint(QObject *context, std::function<void()> work)
{
    QCoreApplication::postEvent(new AfterRepaint(context, std::move(work)), new QEvent(AfterRepaint::type()),
                                Qt::LowEventPriority);
}

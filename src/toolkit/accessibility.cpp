#include "toolkit/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>

namespace {

constexpr char CaptionProperty[] = "accessibleValueCaption";

// A plain label: named by its accessible name, or by its caption and text. Every plain label
// gets it, so that an interface made before the caption is set still reads it; the label itself
// reports each change of its text as a change of name.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto *label = static_cast<const QLabel *>(widget());
        switch (t) {
        case QAccessible::Name: {
            if (!label->accessibleName().isEmpty())
                return label->accessibleName();
            const QString caption = label->property(CaptionProperty).toString();
            if (caption.isEmpty())
                return label->text();
            const QString value = label->text().isEmpty()
                ? QCoreApplication::translate("Accessibility", "none")
                : label->text();
            return caption + QStringLiteral(": ") + value;
        }
        case QAccessible::Value:
            return label->text();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *labelFactory(const QString &, QObject *object)
{
    // Plain labels only: pieces and the board picture are labels too, and keep their own.
    if (object && object->metaObject() == &QLabel::staticMetaObject)
        return new LabelAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

} // namespace

void Accessibility::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(labelFactory);
}

void Accessibility::setValueCaption(QLabel *label, const QString &caption)
{
    label->setProperty(CaptionProperty, caption);
}

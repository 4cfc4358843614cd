#include "shell/canberrasoundplayer.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <canberra.h>

#include <optional>

namespace {
Q_LOGGING_CATEGORY(lcSound, "tessarin.sound")

// The id of the sounds we play: cancelled when the player ends.
constexpr uint32_t SoundId = 1;
} // namespace

// What the caller's thread and the library's thread share, under the mutex.
struct CanberraSoundPlayer::Shared
{
    QMutex mutex;
    QWaitCondition changed;
    CanberraSoundPlayer::Identity identity;
    struct Request
    {
        QString eventId;
        QString description;
    };
    std::optional<Request> waiting; // the newest request the thread has not taken yet
    bool busy = false;              // the thread is handing a request to the library
    bool stopping = false;
    bool gaveUp = false;
    std::optional<int> lastResult;
    QThread *thread = nullptr;
};

// The library loads its drivers through libltdl, whose lists are process-wide and unguarded: two
// players' threads making or using contexts at once crash it. One player's calls at a time.
static QMutex &libraryCalls()
{
    static QMutex mutex;
    return mutex;
}

// Runs on the player's thread until the player ends: one library context, made on the first
// request, used for every sound after it.
void CanberraSoundPlayer::serve(const std::shared_ptr<Shared> &shared)
{
    ca_context *context = nullptr;
    QMutexLocker lock(&shared->mutex);
    for (;;) {
        while (!shared->waiting && !shared->stopping)
            shared->changed.wait(&shared->mutex);
        if (shared->stopping)
            break;
        const auto request = *std::exchange(shared->waiting, std::nullopt);
        shared->busy = true;
        const CanberraSoundPlayer::Identity identity = shared->identity;
        lock.unlock();

        int result = CA_SUCCESS;
        QMutexLocker library(&libraryCalls());
        if (!context) {
            result = ca_context_create(&context);
            if (result == CA_SUCCESS)
                result = ca_context_change_props(
                    context, CA_PROP_APPLICATION_NAME, identity.appName.toUtf8().constData(),
                    CA_PROP_APPLICATION_ID, identity.appId.toUtf8().constData(),
                    CA_PROP_APPLICATION_ICON_NAME, identity.iconName.toUtf8().constData(), nullptr);
        }
        if (result == CA_SUCCESS)
            result = ca_context_play(context, SoundId, CA_PROP_EVENT_ID,
                                     request.eventId.toUtf8().constData(),
                                     CA_PROP_EVENT_DESCRIPTION,
                                     request.description.toUtf8().constData(), nullptr);
        library.unlock();

        lock.relock();
        shared->busy = false;
        shared->lastResult = result;
        if (result != CA_SUCCESS) {
            // Without a sound service there is nothing to hear, and trying on every move would
            // only fill the log: one line, and no more tries in this session.
            qCWarning(lcSound, "No sound for moves: %s", ca_strerror(result));
            shared->gaveUp = true;
            shared->waiting.reset();
            shared->changed.wakeAll();
            break;
        }
        shared->changed.wakeAll();
    }
    shared->busy = false;
    shared->changed.wakeAll();
    lock.unlock();
    if (context) {
        const QMutexLocker library(&libraryCalls());
        ca_context_cancel(context, SoundId); // wakes a sound still playing, so that it ends now
        ca_context_destroy(context);
    }
}

CanberraSoundPlayer::CanberraSoundPlayer(Identity identity)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->identity = std::move(identity);
}

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    QThread *thread = nullptr;
    {
        const QMutexLocker lock(&m_shared->mutex);
        m_shared->stopping = true;
        m_shared->changed.wakeAll();
        thread = m_shared->thread;
    }
    if (thread) {
        // The thread holds its own share of the state: should the library hang, the program
        // still ends, and the thread with it.
        if (!thread->wait(2000))
            return; // left to end with the process
        delete thread;
    }
}

void CanberraSoundPlayer::play(const QString &eventId, const QString &description)
{
    const QMutexLocker lock(&m_shared->mutex);
    if (m_shared->gaveUp || m_shared->stopping)
        return;
    m_shared->waiting = Shared::Request{eventId, description};
    if (!m_shared->thread) {
        m_shared->thread = QThread::create([shared = m_shared] { serve(shared); });
        m_shared->thread->start(QThread::LowPriority);
    }
    m_shared->changed.wakeAll();
}

std::optional<int> CanberraSoundPlayer::lastResult() const
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->lastResult;
}

bool CanberraSoundPlayer::gaveUp() const
{
    const QMutexLocker lock(&m_shared->mutex);
    return m_shared->gaveUp;
}

bool CanberraSoundPlayer::waitIdle(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_shared->mutex);
    while (m_shared->waiting || m_shared->busy) {
        if (!m_shared->changed.wait(&m_shared->mutex, deadline))
            return false;
    }
    return true;
}

#pragma once

#include <functional>

class QObject;

namespace Toolkit {

// Runs `work` once the events already waiting and the repaint they asked for have been handled:
// after the frame that shows a change made just before, so that what a user sees first is not
// held up by what can follow it (a screen reader's names, a notification). Widgets post their
// repaint at low priority; this posts behind it at the same priority. Nothing runs if `context`
// is gone by then.
void afterRepaint(QObject *context, std::function<void()> work);

} // namespace Toolkit

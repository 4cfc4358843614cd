#pragma once

#include <memory>

class Main;
class QApplication;

// How the program starts, in one place, so that the program and its start-up benchmark build the
// very same window.
//
// @code
//   QApplication app(argc, argv);
//   const std::unique_ptr<Main> window = Startup::openMainWindow(app);
//   return app.exec();
// @endcode
namespace Startup {

// Names the application, gives it the program's look and shows the main window with the real chat
// control; Exit on the window ends the event loop.
std::unique_ptr<Main> openMainWindow(QApplication &app);

} // namespace Startup

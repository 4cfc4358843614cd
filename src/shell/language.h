#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The program in the user's language: its own catalogue (translations/tessarin_<language>.ts,
// compiled into the program) and Qt's own texts (the buttons of a question box, say), for the
// first of the desktop's languages that the program has a catalogue for. English is the
// language the program is written in: when it comes first, nothing is loaded.
//
// The desktop's languages are LANGUAGE (a list, "de:en"), else LC_ALL, LC_MESSAGES or LANG, as
// Qt reads them; `LANGUAGE=de tessarin` starts the program in German whatever the desktop says.
//
// @code
//   QApplication app(argc, argv);
//   Language::install(app);          // before the first window
// @endcode
namespace Language {

// Returns the language loaded ("de"); empty when the program stays in English.
QString install(QCoreApplication &app);
QString install(QCoreApplication &app, const QStringList &languages);

} // namespace Language

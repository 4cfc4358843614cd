/*
 * Walks the preferred languages in order and installs translators for the first one with a program
 * catalogue, stopping early at English. The translators belong to the application object and stay
 * loaded as long as it lives.
 */
#include "shell/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Where qt_add_translations puts the compiled catalogues among the program's resources.
const QString CatalogueFolder = QStringLiteral(":/i18n");
const QString Catalogue = QStringLiteral("tessarin");
const QString QtCatalogue = QStringLiteral("qtbase");
} // namespace

QString Language::install(QCoreApplication &app)
{
    return install(app, QLocale::system().uiLanguages());
}

QString Language::install(QCoreApplication &app, const QStringList &languages)
{
    for (const QString &language : languages) {
        const QLocale locale(language);
        // English ends the search instead of being skipped: with "fr", "en", "de" and no French
        // catalogue, the result is empty and German is not tried.
        if (locale.language() == QLocale::English || locale.language() == QLocale::C)
            return {};
        auto *program = new QTranslator(&app);
        // Loading falls back from the full locale to the plain language, so "de_AT" can be served
        // by tessarin_de.
        if (!program->load(locale, Catalogue, QStringLiteral("_"), CatalogueFolder)) {
            delete program;
            continue;
        }
        QCoreApplication::installTranslator(program);
        auto *qt = new QTranslator(&app);
        if (qt->load(locale, QtCatalogue, QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt; // the program's texts still show in the language; Qt's stay English
        return QLocale::languageToCode(locale.language());
    }
    return {};
}

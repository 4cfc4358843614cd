#include "webengineplugin.h"

#include "webengineview.h"

BrowserView *WebEnginePlugin::createView(QWidget *parent, LoadReport report)
{
    return new WebEngineView(parent, std::move(report));
}

/*
 * Makes each page view as a child of the given widget.
 */
#include "help/webengine/webengineplugin.h"

#include "help/webengine/webengineview.h"

BrowserView *WebEnginePlugin::createView(QWidget *parent, LoadReport report)
{
    return new WebEngineView(parent, std::move(report));
}

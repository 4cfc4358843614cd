#pragma once

#include "help/browserengine.h"

#include <QObject>

// The browser engine module: page views made with Qt WebEngine.
class WebEnginePlugin : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserEngine_iid FILE "tessarin_webengine.json")
    Q_INTERFACES(BrowserEngine)
public:
    BrowserView *createView(QWidget *parent, LoadReport report) override;
};

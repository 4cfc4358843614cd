/*
 * Records what each view is asked to load or show, and passes on a load's outcome only when the
 * test calls finishLoad.
 */
#include "fakebrowserengine.h"

BrowserView *FakeBrowserEngine::createView(QWidget *parent, LoadReport report)
{
    auto *view = new FakeBrowserView(parent, std::move(report));
    views.append(view);
    return view;
}

FakeBrowserView::FakeBrowserView(QWidget *parent, BrowserEngine::LoadReport report)
    : QWidget(parent)
    , m_report(std::move(report))
{
}

void FakeBrowserView::navigate(const QUrl &address)
{
    navigations.append(address);
    current = address;
}

void FakeBrowserView::showPage(const QString &html, const QUrl &baseAddress)
{
    pagesShown.append(html);
    current = baseAddress;
}

void FakeBrowserView::finishLoad(bool ok)
{
    // The report carries the address set last, by navigate or showPage.
    m_report(current, ok);
}

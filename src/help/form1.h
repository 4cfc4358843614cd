#pragma once

#include <QWidget>

#include <optional>

class WebBrowser;

// The help window: a browser control that always fills the client area. Sizable; Help shows it
// maximized. Closing it destroys it.
class Form1 : public QWidget
{
    Q_OBJECT
    // The client area of the restored window, in twips. The join dialog reads the height and sets
    // the top edge when it loads. A top edge set while the window is maximized or minimized takes
    // effect when it is next restored.
    Q_PROPERTY(float Top READ Top WRITE setTop)
    Q_PROPERTY(float Height READ Height)
public:
    explicit Form1(QWidget *parent = nullptr);

    float Top() const;
    void setTop(float top);
    float Height() const;

    WebBrowser *WebBrowser1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isRestored() const;
    QRect restoredGeometry() const;

    // The restored window's place, when set while maximized or minimized.
    std::optional<QRect> m_pendingArea;
};

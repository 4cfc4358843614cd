/*
 * Queues chat lines and writes them into the text document in batches. Appending stores a line,
 * requests a repaint and starts a short timer; the queue is emptied by the window's update
 * request, by the timer, or by reading the conversation, whichever comes first. All three go
 * through one const method, which is why the queue is mutable. A view scrolled to the bottom stays
 * there, while one scrolled up is left alone.
 */
#include "room/widgets/irchistoryview.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

QTextCharFormat formatOf(IrcPaneText::Look look)
{
    QTextCharFormat format;
    if (look == IrcPaneText::Look::Bold)
        format.setFontWeight(QFont::Bold);
    else if (look == IrcPaneText::Look::Italic)
        format.setFontItalic(true);
    return format;
}

} // namespace

IrcHistoryView::IrcHistoryView(QWidget *parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("history"));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    document()->setMaximumBlockCount(kMaxLines);
    document()->setDocumentMargin(2);
    setFocusPolicy(Qt::ClickFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // A hidden pane, or a window that holds its paints while a room is entered, still takes its
    // lines in.
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(kWaitForPaintMs);
    connect(&m_waitTimer, &QTimer::timeout, this, &IrcHistoryView::showWaitingLines);
}

void IrcHistoryView::append(const IrcPaneText &line)
{
    m_waiting.append(line);
    // A running timer is not restarted, or a steady stream of lines would keep postponing it.
    if (!m_waitTimer.isActive())
        m_waitTimer.start();
    // The window's next paint takes the line in (see eventFilter).
    viewport()->update();
}

QString IrcHistoryView::conversation() const
{
    showWaitingLines();
    return toPlainText();
}

void IrcHistoryView::clearConversation()
{
    // Lines still queued must go too, or the next flush would bring them back into the emptied
    // view.
    m_waiting.clear();
    clear();
}

void IrcHistoryView::showEvent(QShowEvent *event)
{
    QTextBrowser::showEvent(event);
    QWidget *top = window();
    if (top == m_paintedWindow)
        return;
    if (m_paintedWindow)
        m_paintedWindow->removeEventFilter(this);
    m_paintedWindow = top;
    top->installEventFilter(this);
}

bool IrcHistoryView::eventFilter(QObject *watched, QEvent *event)
{
    // Before the window paints what changed, the waiting lines go in, so that the same paint
    // shows them.
    if (watched == m_paintedWindow && event->type() == QEvent::UpdateRequest)
        showWaitingLines();
    return QTextBrowser::eventFilter(watched, event);
}

void IrcHistoryView::showWaitingLines() const
{
    if (m_waiting.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Measured before inserting, since new text raises the maximum: with a maximum of 500, 498
    // still follows and 497 does not.
    const bool atBottom = bar->value() >= bar->maximum() - 2;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The queue is emptied before the first insertion, so a nested call finds nothing to insert
    // twice.
    for (const IrcPaneText &line : std::exchange(m_waiting, {})) {
        // An empty document already has one block, which the first line uses; otherwise a blank
        // line would stand on top.
        if (!document()->isEmpty())
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        if (line.isHtml())
            cursor.insertHtml(line.html);
        for (const IrcPaneText::Run &run : line.runs)
            cursor.insertText(run.text, formatOf(run.look));
    }
    cursor.endEditBlock();
    if (atBottom)
        bar->setValue(bar->maximum());
}

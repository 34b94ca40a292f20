#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <type_traits>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ostrel {

// How a dialog button looks: the accent-filled main choice, an outlined
// one, or a quiet text button.
enum class ButtonVariant { filled, outlined, text };

// Gives `button` the look of `variant` and the click cursor.
void styleButton(QPushButton& button, ButtonVariant variant);

// A modal dialog in the shared look: the title (15 points, semibold) at the
// top, the content below it, the buttons in a row at the bottom right.
class OstrelDialog : public QDialog {
    Q_OBJECT
public:
    OstrelDialog(const QString& title, int width, QWidget* parent = nullptr);

    // The column between the title and the buttons.
    QVBoxLayout* body() const { return m_body; }
    // Body text (13.5 points, line height 1.55); a blank
    // line starts a new paragraph. Its accessible name is the text itself.
    QLabel* addParagraph(const QString& text);
    // `field` under its caption (small, semibold, secondary colour).
    void addLabelled(const QString& caption, QWidget* field);
    // The next button of the row at the right.
    QPushButton* addButton(const QString& label, ButtonVariant variant);
    // A button at the left end of the row, apart from the others.
    QPushButton* addLeadingButton(const QString& label, ButtonVariant variant);

    // Makes the dialog exactly as tall as its content at its width; call it
    // after the content changed. Wrapped text knows its height only for a
    // given width, so the layout's own minimum would leave gaps.
    void fitHeight();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};

// Opens `dialog` (modal over its parent) and completes, once it is closed,
// with its outcome(): what it hands out, or none. The dialog is deleted
// after that is read; deleting it on close could run before the awaiting
// coroutine resumes.
template <typename Dialog>
auto outcomeOf(Dialog* opened) -> QCoro::Task<std::remove_cvref_t<decltype(opened->outcome())>>
{
    std::remove_cvref_t<decltype(opened->outcome())> outcome;
    QPointer<Dialog> dialog = opened;
    dialog->open();
    co_await qCoro(static_cast<QDialog*>(dialog.data()), &QDialog::finished);
    if (dialog) {
        outcome = dialog->outcome();
        dialog->deleteLater();
    }
    co_return outcome;
}

// Opens `dialog` and completes once it is closed; the dialog is deleted then.
QCoro::Task<void> untilClosed(QDialog* opened);

} // namespace ostrel

#include "features/composer/presentation/new_writing_action_dialog.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/errors/api_exception.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/composer/domain/compose_actions.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 440;
constexpr int kInstructionMinLines = 2;
constexpr int kInstructionMaxLines = 4;
const QString kOffline = QStringLiteral("Could not save the action. Are you online?");

} // namespace

NewWritingActionDialog::NewWritingActionDialog(Create create, QWidget* parent)
    : OstrelDialog(QStringLiteral("New writing action"), kWidth, parent)
    , m_create(std::move(create))
    , m_name(new QLineEdit)
    , m_instruction(new QPlainTextEdit)
    , m_message(new PlainLabel)
{
    m_name->setPlaceholderText(QStringLiteral("Name, e.g. Bullet points"));
    m_name->setMaxLength(kNameLimit);
    body()->addWidget(m_name);

    m_instruction->setPlaceholderText(
        QStringLiteral("What should it do to your draft? e.g. Turn this into a short bulleted list."));
    m_instruction->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(m_instruction->font()).lineSpacing();
    const int frame = 2 * (m_instruction->frameWidth() + 8);
    m_instruction->setMinimumHeight(kInstructionMinLines * lineHeight + frame);
    m_instruction->setMaximumHeight(kInstructionMaxLines * lineHeight + frame);
    connect(m_instruction, &QPlainTextEdit::textChanged, this, &NewWritingActionDialog::capInstruction);
    body()->addWidget(m_instruction);

    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().error.name()));
    m_message->hide();
    body()->addWidget(m_message);

    auto* cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_save = addButton(QStringLiteral("Save"), ButtonVariant::filled);
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &NewWritingActionDialog::save);
    m_name->setFocus();
}

NewWritingActionDialog::~NewWritingActionDialog()
{
    m_scope.dispose();
}

QString NewWritingActionDialog::message() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

void NewWritingActionDialog::capInstruction()
{
    const QString text = m_instruction->toPlainText();
    if (text.size() > kInstructionLimit) {
        m_instruction->setPlainText(text.left(kInstructionLimit));
        m_instruction->moveCursor(QTextCursor::End);
    }
}

void NewWritingActionDialog::save()
{
    const QString name = m_name->text();
    const QString instruction = m_instruction->toPlainText();
    const auto nameProblem = validateComposeActionName(name);
    const auto instructionProblem = validateComposeInstruction(instruction);
    if (nameProblem || instructionProblem) {
        showMessage(nameProblem ? *nameProblem : *instructionProblem);
        return;
    }
    m_save->setEnabled(false);
    m_scope.start(store(name.trimmed(), instruction.trimmed()));
}

QCoro::Task<void> NewWritingActionDialog::store(QString name, QString instruction)
{
    std::optional<QString> failure;
    try {
        m_created = co_await m_scope.within(m_create(std::move(name), std::move(instruction)));
    } catch (const ApiException& error) {
        failure = error.message();
    } catch (const std::exception&) {
        rethrowIfDisposed();
        failure = kOffline;
    }
    m_save->setEnabled(true);
    if (failure) {
        showMessage(*failure);
        co_return;
    }
    accept();
}

void NewWritingActionDialog::showMessage(const QString& text)
{
    m_message->setText(text);
    m_message->show();
    fitHeight();
}

} // namespace ostrel

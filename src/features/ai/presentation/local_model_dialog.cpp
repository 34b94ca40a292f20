#include "features/ai/presentation/local_model_dialog.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/errors/error_text.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/ai/domain/local_model_address.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kWidth = 420;
constexpr int kFieldHeight = 38;

QLineEdit* field(const QString& text, const QString& hint)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setMinimumHeight(kFieldHeight);
    return edit;
}

} // namespace

LocalModelDialog::LocalModelDialog(const AiSettings& settings, LocalModelTest test, QWidget* parent)
    : OstrelDialog(QStringLiteral("Local model"), kWidth, parent)
    , m_runTest(std::move(test))
    , m_endpoint(field(settings.localUrl, AiSettings::kDefaultLocalUrl))
    , m_model(field(settings.localModel.value_or(QString()), QStringLiteral("llama3.2")))
    , m_status(new PlainLabel)
{
    addLabelled(QStringLiteral("Endpoint"), m_endpoint);
    addLabelled(QStringLiteral("Model"), m_model);
    m_status->setObjectName(QStringLiteral("testStatus"));
    m_status->setWordWrap(true);
    m_status->setFont(OstrelTheme::font(12.5, QFont::Medium));
    m_status->hide();
    body()->addWidget(m_status);

    m_test = addLeadingButton(QStringLiteral("Test"), ButtonVariant::outlined);
    auto* cancel = addButton(QStringLiteral("Cancel"), ButtonVariant::text);
    m_save = addButton(QStringLiteral("Save"), ButtonVariant::filled);
    m_save->setDefault(true);
    connect(m_test, &QPushButton::clicked, this, [this] { m_scope.start(runTest()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &LocalModelDialog::save);
    m_endpoint->setFocus();
}

LocalModelDialog::~LocalModelDialog()
{
    m_scope.dispose();
}

QString LocalModelDialog::statusText(const ProviderConnectionResult& result)
{
    if (result.ok) {
        return QStringLiteral("Connected.");
    }
    return result.message.value_or(QStringLiteral("Cannot connect."));
}

void LocalModelDialog::showStatus(const QString& text, bool ok)
{
    const auto& theme = currentTheme();
    m_status->setText(text);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg((ok ? theme.accent : theme.error).name()));
    m_status->show();
    fitHeight();
}

QCoro::Task<void> LocalModelDialog::runTest()
{
    if (const auto problem = localModelAddressProblem(m_endpoint->text())) {
        showStatus(*problem, false);
        Q_EMIT testFinished();
        co_return;
    }
    m_test->setEnabled(false);
    ProviderConnectionResult result;
    try {
        result = co_await m_scope.within(m_runTest(m_endpoint->text().trimmed()));
    } catch (...) {
        rethrowIfDisposed();
        result.message = errorText(std::current_exception());
    }
    showStatus(statusText(result), result.ok);
    m_test->setEnabled(true);
    Q_EMIT testFinished();
}

void LocalModelDialog::save()
{
    const QString endpoint = m_endpoint->text().trimmed();
    const QString model = m_model->text().trimmed();
    if (endpoint.isEmpty() || model.isEmpty()) {
        reject();
        return;
    }
    if (const auto problem = localModelAddressProblem(endpoint)) {
        showStatus(*problem, false);
        return;
    }
    m_choice = LocalModelChoice{.model = model, .endpoint = endpoint};
    accept();
}

} // namespace ostrel

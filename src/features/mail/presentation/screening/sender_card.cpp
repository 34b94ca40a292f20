#include "features/mail/presentation/screening/sender_card.h"

#include "core/theme/elided_label.h"
#include "core/theme/flow_layout.h"
#include "core/theme/gradient_avatar.h"
#include "core/theme/initials.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"
#include "features/screening/domain/screening_engine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kRadius = 12;
constexpr int kAvatarSize = 38;

// The preview in at most two lines, the second cut with an ellipsis.
QString twoLines(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QString rest = text.simplified();
    QString first;
    for (const QString& word : rest.split(QLatin1Char(' '))) {
        const QString candidate = first.isEmpty() ? word : first + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(candidate) > width) {
            break;
        }
        first = candidate;
    }
    if (first.isEmpty() || first.size() >= rest.size()) {
        return metrics.elidedText(rest, Qt::ElideRight, width);
    }
    return first + QLatin1Char('\n') + metrics.elidedText(rest.mid(first.size() + 1), Qt::ElideRight, width);
}

class PreviewLabel : public PlainLabel {
public:
    explicit PreviewLabel(QString text)
        : m_text(std::move(text))
    {
        setFont(OstrelTheme::font(13));
        setStyleSheet(QStringLiteral("color: %1;").arg(currentTheme().muted.name()));
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(twoLines(m_text, font(), width()));
    }

private:
    QString m_text;
};

} // namespace

QString SenderCard::warningFor(RiskFlags risk)
{
    if (risk.mixedScripts) {
        return QStringLiteral("Caution: this domain mixes character sets, a common impersonation trick.");
    }
    if (risk.nameAddressMismatch) {
        return QStringLiteral("Caution: this sender shows signs of impersonation.");
    }
    return {};
}

SenderCard::SenderCard(StoredMessage message, RiskFlags risk, QWidget* parent)
    : OstrelPanel(parent, kRadius)
    , m_message(std::move(message))
    , m_accept(new QPushButton(QStringLiteral("Accept")))
    , m_block(new QPushButton(QStringLiteral("Block")))
    , m_blockDomain(new QPushButton(QStringLiteral("Block ") + ScreeningEngine::domainOf(m_message.fromAddress)))
{
    const auto& theme = currentTheme();
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(4);

    auto* sender = new QHBoxLayout;
    sender->setSpacing(10);
    const QString display = m_message.fromDisplay.value_or(QString()).trimmed();
    auto* avatar = new GradientAvatar(m_message.fromAddress, initialsFor(display, m_message.fromAddress), kAvatarSize);
    sender->addWidget(avatar, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new ElidedLabel;
    name->setFont(OstrelTheme::font(14, QFont::DemiBold));
    name->setText(display.isEmpty() ? m_message.fromAddress : display);
    names->addWidget(name);
    auto* address = new ElidedLabel;
    address->setFont(OstrelTheme::font(12.5));
    address->setColor(theme.muted);
    address->setText(m_message.fromAddress);
    names->addWidget(address);
    sender->addLayout(names, 1);
    layout->addLayout(sender);

    if (const QString caution = warningFor(risk); !caution.isEmpty()) {
        layout->addSpacing(6);
        m_warning = new PlainLabel(caution);
        m_warning->setObjectName(QStringLiteral("riskWarning"));
        m_warning->setWordWrap(true);
        m_warning->setFont(OstrelTheme::font(12.5, QFont::Medium));
        m_warning->setStyleSheet(QStringLiteral("QLabel#riskWarning { color: %1; background: %2; border-radius: 7px; "
                                                "padding: 7px 10px; }")
                                     .arg(theme.error.name(), withOpacity(theme.error, 0.08).name(QColor::HexArgb)));
        layout->addWidget(m_warning);
    }

    layout->addSpacing(6);
    auto* subject = new ElidedLabel;
    subject->setFont(OstrelTheme::font(13.5, QFont::Medium));
    subject->setText(subjectText(m_message.subject));
    layout->addWidget(subject);
    if (const QString preview = m_message.preview.value_or(QString()).trimmed(); !preview.isEmpty()) {
        m_preview = new PreviewLabel(preview);
        layout->addWidget(m_preview);
    }

    layout->addSpacing(10);
    // The buttons wrap onto a second row when the card is narrow.
    auto* buttonRow = new QWidget;
    auto* buttons = new FlowLayout(8, buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_accept->setProperty("variant", QStringLiteral("filled"));
    m_accept->setIcon(ostrelIcon(QStringLiteral("user-check"), theme.onAccent, 15));
    m_block->setProperty("variant", QStringLiteral("outlined"));
    m_block->setIcon(ostrelIcon(QStringLiteral("user-x"), theme.text, 15));
    m_blockDomain->setProperty("variant", QStringLiteral("text"));
    m_blockDomain->setFont(OstrelTheme::font(12.5));
    for (auto* button : {m_accept, m_block, m_blockDomain}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(34);
    }
    buttons->addWidget(m_accept);
    buttons->addWidget(m_block);
    buttons->addWidget(m_blockDomain);
    layout->addWidget(buttonRow);

    setChild(content);

    connect(m_accept, &QPushButton::clicked, this, &SenderCard::acceptRequested);
    connect(m_block, &QPushButton::clicked, this, &SenderCard::blockRequested);
    connect(m_blockDomain, &QPushButton::clicked, this, &SenderCard::blockDomainRequested);
}

} // namespace ostrel

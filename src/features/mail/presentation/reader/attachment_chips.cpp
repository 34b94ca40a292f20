#include "features/mail/presentation/reader/attachment_chips.h"

#include "core/async/rethrow_if_disposed.h"
#include "core/theme/elided_label.h"
#include "core/theme/flow_layout.h"
#include "core/theme/message_bar.h"
#include "core/theme/ostrel_icons.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/plain_label.h"
#include "core/theme/plain_tool_tip.h"
#include "core/theme/progress_ring.h"
#include "features/mail/presentation/screen_logic/attachment_size_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>

namespace ostrel {

namespace {

constexpr int kGap = 10;
constexpr int kIconBox = 34;
constexpr int kRingSize = 13;
constexpr qreal kChipRadius = 10;

QLabel* iconLabel(const QString& icon, const QColor& color, int size, qreal ratio)
{
    auto* label = new PlainLabel;
    label->setPixmap(ostrelPixmap(icon, color, size, ratio));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AttachmentChips::AttachmentChips(InboxContext context, StoredMessage message, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_message(std::move(message))
{
    new FlowLayout(kGap, this);
    hide();
    m_scope.start(load());
}

AttachmentChips::~AttachmentChips()
{
    m_scope.dispose();
}

QList<AttachmentChip*> AttachmentChips::chips() const
{
    return findChildren<AttachmentChip*>();
}

QCoro::Task<void> AttachmentChips::load()
{
    const auto attachments = co_await m_scope.within(m_context.queries->attachmentsFor(m_message));
    showChips(attachments);
}

void AttachmentChips::showChips(const QList<MailAttachment>& attachments)
{
    for (const auto& attachment : attachments) {
        auto* chip = new AttachmentChip(attachment);
        layout()->addWidget(chip);
        connect(chip, &AttachmentChip::clicked, this, [this, chip] {
            if (!m_downloading.contains(chip->attachment().id)) {
                m_scope.start(download(chip->attachment()));
            }
        });
    }
    setVisible(!attachments.isEmpty());
}

QCoro::Task<void> AttachmentChips::download(MailAttachment attachment)
{
    setDownloading(attachment.id, true);
    QString failure;
    try {
        auto fetched = co_await m_scope.within(m_context.mail->fetchAttachment(m_message, attachment));
        setDownloading(attachment.id, false);
        if (fetched.runnableKind) {
            co_await offerToSave(std::move(fetched));
        } else {
            co_await open(std::move(fetched));
        }
        co_return;
    } catch (...) {
        rethrowIfDisposed();
        failure = QStringLiteral("Could not download %1.").arg(shownAttachmentName(attachment.filename));
    }
    showMessageBar(window(), failure);
    setDownloading(attachment.id, false);
}

QCoro::Task<void> AttachmentChips::open(FetchedAttachment attachment)
{
    const QString name = attachment.fileName;
    QString path;
    try {
        path = co_await m_scope.within(m_context.mail->saveAttachmentToOpen(std::move(attachment)));
    } catch (...) {
        rethrowIfDisposed();
        showMessageBar(window(), QStringLiteral("Could not save %1.").arg(name));
        co_return;
    }
    if (!m_context.openFile || !m_context.openFile(path)) {
        showMessageBar(window(), QStringLiteral("Saved to ") + path);
    }
}

QCoro::Task<void> AttachmentChips::offerToSave(FetchedAttachment attachment)
{
    const Confirmation warning = runnableAttachmentWarning(attachment.fileName, attachment.runnableKind.value_or(QString()));
    const bool save = co_await m_scope.within(askToConfirm(this, warning));
    if (!save || !m_context.chooseSavePath) {
        co_return;
    }
    const QString path = m_context.chooseSavePath(safeAttachmentName(attachment.fileName));
    if (path.isEmpty()) {
        co_return;
    }
    const QString name = attachment.fileName;
    try {
        co_await m_scope.within(saveAttachmentAs(std::move(attachment), path));
    } catch (...) {
        rethrowIfDisposed();
        showMessageBar(window(), QStringLiteral("Could not save %1.").arg(name));
        co_return;
    }
    showMessageBar(window(), QStringLiteral("Saved %1.").arg(name));
}

void AttachmentChips::setDownloading(const QString& attachmentId, bool downloading)
{
    if (downloading) {
        m_downloading.insert(attachmentId);
    } else {
        m_downloading.remove(attachmentId);
    }
    for (auto* chip : chips()) {
        if (chip->attachment().id == attachmentId) {
            chip->setDownloading(downloading);
        }
    }
}

Confirmation runnableAttachmentWarning(const QString& fileName, const QString& kind)
{
    return {
        .title = QStringLiteral("This attachment is a program"),
        .text = QStringLiteral("“%1” is %2. Programs and scripts sent by mail can take over this computer, so they "
                               "are never opened from here.\n\nSave it only if you expected it and trust the sender.")
                    .arg(fileName, kind),
        .confirmLabel = QStringLiteral("Save as…"),
    };
}

AttachmentChip::AttachmentChip(const MailAttachment& attachment, QWidget* parent)
    : QWidget(parent)
    , m_attachment(attachment)
{
    const auto& theme = currentTheme();
    const qreal ratio = devicePixelRatioF();
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    const QString shownName = shownAttachmentName(attachment.filename);
    setPlainToolTip(this, shownName);
    setAccessibleName(shownName);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(10);
    auto* iconBox = new QWidget;
    iconBox->setFixedSize(kIconBox, kIconBox);
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                               .arg(withOpacity(theme.accent, 0.10).name(QColor::HexArgb)));
    m_face = new QStackedLayout(iconBox);
    m_face->addWidget(iconLabel(QStringLiteral("file-text"), theme.accent, 17, ratio));
    m_face->addWidget(centredProgressRing(kRingSize));
    row->addWidget(iconBox);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new ElidedLabel;
    name->setText(shownName);
    name->setFont(OstrelTheme::font(12.5, QFont::DemiBold));
    texts->addWidget(name);
    const QString size = attachmentSizeText(attachment.sizeBytes);
    if (!size.isEmpty()) {
        auto* sizeLabel = new PlainLabel(size);
        sizeLabel->setFont(OstrelTheme::font(11.5));
        sizeLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.muted.name()));
        texts->addWidget(sizeLabel);
    }
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(QStringLiteral("download"), theme.muted, 15, ratio));
}

void AttachmentChip::setDownloading(bool downloading)
{
    m_downloading = downloading;
    m_face->setCurrentIndex(downloading ? 1 : 0);
    setCursor(downloading ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void AttachmentChip::paintEvent(QPaintEvent*)
{
    const auto& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.line, 1));
    painter.setBrush(m_hovered && !m_downloading ? withOpacity(theme.text, 0.035) : theme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kChipRadius, kChipRadius);
}

void AttachmentChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && !m_downloading) {
        Q_EMIT clicked();
    }
}

void AttachmentChip::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void AttachmentChip::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace ostrel

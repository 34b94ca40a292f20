#include "features/mail/presentation/palette/command_palette.h"

#include "core/theme/elided_label.h"
#include "core/theme/key_cap.h"
#include "core/theme/ostrel_panel.h"
#include "core/theme/ostrel_theme.h"
#include "core/theme/theme_widgets.h"
#include "features/mail/presentation/screen_logic/inbox_texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int kTop = 110;
constexpr int kSide = 16;
constexpr int kMaxWidth = 560;
constexpr int kRadius = 12;
constexpr qreal kVeilOpacity = 0.26;
constexpr qreal kTintOpacity = 0.08;

// One result: the subject at the left, the sender at the right. Tinted while
// highlighted or under the pointer.
class ResultRow : public QWidget {
public:
    ResultRow(const StoredMessage& message, bool highlighted, std::function<void()> open)
        : m_highlighted(highlighted)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 9, 16, 9);
        row->setSpacing(12);
        auto* subject = new ElidedLabel;
        subject->setFont(OstrelTheme::font(13.5, QFont::Medium));
        subject->setText(subjectText(message.subject));
        row->addWidget(subject, 1);
        auto* sender = new ElidedLabel;
        sender->setFont(OstrelTheme::font(12));
        sender->setColor(currentTheme().muted);
        sender->setText(message.fromDisplay.value_or(message.fromAddress));
        sender->setMaximumWidth(200);
        sender->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        row->addWidget(sender);
    }

    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_highlighted || underMouse()) {
            QPainter painter(this);
            painter.fillRect(rect(), withOpacity(currentTheme().accent, kTintOpacity));
        }
    }

    void enterEvent(QEnterEvent* event) override
    {
        QWidget::enterEvent(event);
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QWidget::leaveEvent(event);
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_open();
        }
    }

private:
    bool m_highlighted;
    std::function<void()> m_open;
};

} // namespace

CommandPalette::CommandPalette(QWidget* window, Search search, Open open)
    : QWidget(window)
    , m_search(std::move(search))
    , m_open(std::move(open))
    , m_panel(new OstrelPanel(this, kRadius, false))
    , m_field(new QLineEdit)
    , m_resultsDivider(dividerLine())
    , m_rowsHost(new QWidget)
    , m_rows(new QVBoxLayout(m_rowsHost))
{
    setObjectName(QStringLiteral("commandPalette"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 10, 14, 10);
    m_field->setPlaceholderText(QStringLiteral("Search mail…"));
    m_field->setFont(OstrelTheme::font(16));
    m_field->setFrame(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 4px 0; }"));
    searchRow->addWidget(m_field, 1);
    searchRow->addWidget(new KeyCap(QStringLiteral("Esc")));
    column->addLayout(searchRow);

    column->addWidget(m_resultsDivider);
    m_rows->setContentsMargins(0, 4, 0, 4);
    m_rows->setSpacing(0);
    column->addWidget(m_rowsHost);
    column->addWidget(dividerLine());

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 9, 16, 10);
    footer->setSpacing(16);
    auto* keys = new ElidedLabel;
    auto* privacy = new ElidedLabel;
    for (auto* label : {keys, privacy}) {
        label->setFont(OstrelTheme::font(11.5));
        label->setColor(currentTheme().muted);
    }
    keys->setText(QStringLiteral("↑↓ select · ↵ opens"));
    privacy->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    privacy->setText(QStringLiteral("Everything is searched on this device."));
    footer->addWidget(keys, 1);
    footer->addWidget(privacy);
    column->addLayout(footer);
    m_panel->setChild(content);

    m_resultsDivider->hide();
    m_rowsHost->hide();
    connect(m_field, &QLineEdit::textChanged, this, &CommandPalette::searchFor);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { openResult(m_highlighted); });
    m_field->installEventFilter(this);
    window->installEventFilter(this);
    setGeometry(window->rect());
    placePanel();
    show();
    raise();
    m_field->setFocus(Qt::PopupFocusReason);
}

CommandPalette::~CommandPalette()
{
    m_scope.dispose();
}

QWidget* CommandPalette::panel() const
{
    return m_panel;
}

QList<QWidget*> CommandPalette::rows() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_rows->count(); ++i) {
        rows.append(m_rows->itemAt(i)->widget());
    }
    return rows;
}

void CommandPalette::close()
{
    if (!isVisible()) {
        return;
    }
    hide();
    parentWidget()->removeEventFilter(this);
    deleteLater();
}

void CommandPalette::openResult(int index)
{
    if (m_results.isEmpty()) {
        return;
    }
    const StoredMessage chosen = m_results.at(std::clamp(index, 0, static_cast<int>(m_results.size()) - 1));
    auto open = m_open;
    close();
    open(chosen);
}

void CommandPalette::searchFor(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_searches.dropAll();
        showResults({});
        return;
    }
    m_scope.start(awaitAnswer(trimmed, m_searches.next()));
}

QCoro::Task<void> CommandPalette::awaitAnswer(QString trimmed, int ticket)
{
    auto results = co_await m_scope.within(m_search(trimmed));
    // An answer to an older text, or one that comes after the palette closed, is dropped.
    if (isVisible() && m_searches.isLatest(ticket)) {
        showResults(std::move(results));
    }
}

void CommandPalette::showResults(QList<StoredMessage> results)
{
    m_results = results.mid(0, kMaxResults);
    m_highlighted = 0;
    while (auto* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_results.size(); ++i) {
        m_rows->addWidget(new ResultRow(m_results.at(i), i == m_highlighted, [this, i] { openResult(i); }));
    }
    m_resultsDivider->setVisible(!m_results.isEmpty());
    m_rowsHost->setVisible(!m_results.isEmpty());
    placePanel();
}

void CommandPalette::moveHighlight(int step)
{
    m_highlighted = std::clamp(m_highlighted + step, 0, static_cast<int>(m_results.size()) - 1);
    const auto shown = rows();
    for (int i = 0; i < shown.size(); ++i) {
        static_cast<ResultRow*>(shown.at(i))->setHighlighted(i == m_highlighted);
    }
}

void CommandPalette::placePanel()
{
    const int width = std::min(kMaxWidth, this->width() - 2 * kSide);
    const int height = m_panel->layout()->heightForWidth(width) > 0 ? m_panel->layout()->heightForWidth(width)
                                                                    : m_panel->sizeHint().height();
    m_panel->setGeometry((this->width() - width) / 2, kTop, width, height);
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    } else if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        const bool arrow = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
        if (arrow && !m_results.isEmpty()) {
            // A held key moves one step: repeats are swallowed.
            if (!key->isAutoRepeat()) {
                moveHighlight(key->key() == Qt::Key_Down ? 1 : -1);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    }
}

void CommandPalette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * kVeilOpacity)));
}

CommandPalette* showCommandPalette(QWidget* window, CommandPalette::Search search, CommandPalette::Open onOpen)
{
    QWidget* host = window->window();
    for (auto* open : host->findChildren<CommandPalette*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible()) {
            return open;
        }
    }
    return new CommandPalette(host, std::move(search), std::move(onOpen));
}

} // namespace ostrel

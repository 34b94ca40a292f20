/*
 * Turns a flat list of stored drafts into display rows and supplies the words and choices shown
 * for each. showDrafts sorts the drafts into two groups, puts a label row before each group that
 * has entries and swaps the result in under a model reset. The static functions work from the
 * draft alone, or the draft and a given time, so the view can call them for measuring, painting
 * and hit testing and get the same answers.
 */
#include "features/composer/presentation/drafts_list_model.h"

#include "features/mail/domain/draft_delivery_statuses.h"

#include <QLocale>

namespace ostrel {

void DraftsListModel::showDrafts(const QList<LocalDraft>& drafts)
{
    std::vector<DraftListRow> outbox;
    std::vector<DraftListRow> set;
    for (const auto& draft : drafts) {
        // Everything on its way out: queued, being sent, or held for the user.
        const bool queued = draft.status != draft_statuses::draft;
        (queued ? outbox : set).push_back(DraftListRow {.section = std::nullopt, .outbox = queued, .draft = draft});
    }
    // One queued message and two drafts give five rows: label, message, label, draft, draft, with
    // gapBefore set on the second label. An empty group adds no label, so no drafts at all means
    // no rows.
    std::vector<DraftListRow> rows;
    if (!outbox.empty()) {
        rows.push_back(DraftListRow {.section = QStringLiteral("Outbox, sends automatically"), .outbox = true});
        rows.insert(rows.end(), outbox.begin(), outbox.end());
    }
    if (!set.empty()) {
        rows.push_back(DraftListRow {.section = QStringLiteral("Drafts"), .gapBefore = !outbox.empty()});
        rows.insert(rows.end(), set.begin(), set.end());
    }
    // The rows change only between these two calls, so attached views drop the indexes they hold
    // into the old list.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int DraftsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DraftsListModel::data(const QModelIndex& index, int role) const
{
    // Checked before rowAt, whose at() throws for a row outside the vector.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto& row = rowAt(index.row());
    if (role == RowRole) {
        return QVariant::fromValue(row);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    return row.isSection() ? *row.section : titleOf(row.draft);
}

QString DraftsListModel::titleOf(const LocalDraft& draft)
{
    return draft.subject.value_or(QStringLiteral("(no subject)"));
}

QString DraftsListModel::subtitleOf(const LocalDraft& draft)
{
    if (draft.status == draft_statuses::notSent) {
        return draft.failure.value_or(QStringLiteral("The server refused it."));
    }
    if (draft.status == draft_statuses::unconfirmed) {
        return QStringLiteral("The connection ended during the send. Check Sent before you send it again.");
    }
    QStringList parts;
    if (!draft.to.isEmpty()) {
        parts.append(QStringLiteral("To ") + draft.to.join(QStringLiteral(", ")));
    }
    // A blank body adds no part. Recipients a and b with the body " Hi \nthere" give "To a, b ·
    // Hi".
    for (const QString& line : draft.body.trimmed().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            parts.append(line.trimmed());
            break;
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString DraftsListModel::stateOf(const LocalDraft& draft, const QDateTime& now)
{
    if (draft.status == draft_statuses::sending) {
        return QStringLiteral("Sending…");
    }
    if (draft.status == draft_statuses::notSent) {
        return QStringLiteral("Not sent");
    }
    if (draft.status == draft_statuses::unconfirmed) {
        return QStringLiteral("May have been sent");
    }
    // A time equal to `now` already counts as due.
    if (!draft.sendAfter || *draft.sendAfter <= now) {
        return QStringLiteral("Sends when online");
    }
    // Both dates are compared in local time, so "today" is the user's day. The C locale keeps the
    // month in English like the words around it: "Sends on 3 Mar at 9:05".
    const QDateTime at = draft.sendAfter->toLocalTime();
    const QString time = at.toString(QStringLiteral("H:mm"));
    if (at.date() == now.toLocalTime().date()) {
        return QStringLiteral("Sends at ") + time;
    }
    return QStringLiteral("Sends on %1 at %2").arg(QLocale::c().toString(at.date(), QStringLiteral("d MMM")), time);
}

// An empty list is also how the view knows that a row is not held.
QList<HeldAction> DraftsListModel::heldActionsOf(const LocalDraft& draft)
{
    if (draft.status == draft_statuses::notSent) {
        return {HeldAction::edit, HeldAction::tryAgain};
    }
    if (draft.status == draft_statuses::unconfirmed) {
        return {HeldAction::sendAnyway, HeldAction::discard};
    }
    return {};
}

QString DraftsListModel::labelOf(HeldAction action)
{
    switch (action) {
    case HeldAction::edit:
        return QStringLiteral("Edit");
    case HeldAction::tryAgain:
        return QStringLiteral("Try again");
    case HeldAction::sendAnyway:
        return QStringLiteral("Send anyway");
    case HeldAction::discard:
        return QStringLiteral("Discard");
    }
    return {};
}

} // namespace ostrel

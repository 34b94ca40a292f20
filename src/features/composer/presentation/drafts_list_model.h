#pragma once

#include "features/mail/domain/local_draft.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>
#include <vector>

namespace ostrel {

// What the user can do from the row of an outbox entry held for them.
enum class HeldAction { edit, tryAgain, sendAnyway, discard };

// One row of the drafts list: a section label or a stored draft.
struct DraftListRow {
    // "Outbox, sends automatically" or "Drafts" on a label row.
    std::optional<QString> section;
    // A label row placed after the other section, with a small gap above it.
    bool gapBefore = false;
    bool outbox = false;
    LocalDraft draft;

    bool isSection() const { return section.has_value(); }
};

// The drafts screen's rows: the outbox entries (queued, being sent, or held
// for the user) under their label, then the drafts under theirs, each group in the order given (newest first).
class DraftsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The whole row, a DraftListRow: what the row delegate paints from.
    static constexpr int RowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void showDrafts(const QList<LocalDraft>& drafts);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const DraftListRow& rowAt(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }

    // The row's title: the subject, "(no subject)" when there is none.
    static QString titleOf(const LocalDraft& draft);
    // "To " and the recipients, and the body's first line that is not
    // blank, joined with " · "; each only when there is one. For a message
    // held for the user: the server's reason, or what to check.
    static QString subtitleOf(const LocalDraft& draft);
    // Where an outbox entry stands: "Sending…", "Not sent", "May have been
    // sent", or when it goes: "Sends at 14:05" while its undo window runs
    // (with the day when that is not today), else "Sends when online" (the
    // next flush tries it).
    static QString stateOf(const LocalDraft& draft, const QDateTime& now);
    // The actions of an entry held for the user, in the order shown: "Edit"
    // and "Try again" when the server refused it, "Send anyway" and
    // "Discard" when it may have gone; none for any other record.
    static QList<HeldAction> heldActionsOf(const LocalDraft& draft);
    static QString labelOf(HeldAction action);

private:
    std::vector<DraftListRow> m_rows;
};

} // namespace ostrel

Q_DECLARE_METATYPE(ostrel::DraftListRow)

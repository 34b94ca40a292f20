#pragma once

#include "core/theme/row_button_list_view.h"
#include "features/composer/presentation/drafts_list_model.h"
#include "features/mail/domain/local_draft.h"

namespace ostrel {

// The drafts screen's list: section labels, and rows with an icon (a
// scheduled send, a message held for the user, or a draft), the subject over
// the recipients and the first line, and a delete button at the right. A
// click on the button deletes, a click anywhere else on a row opens the
// draft. A row held for the user carries its actions under its text.
class DraftsListView : public RowButtonListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kHeldRowHeight = 92;
    static constexpr int kSectionHeight = 34;
    static constexpr int kSectionGap = 14;

    explicit DraftsListView(QWidget* parent = nullptr);

    void showDrafts(const QList<LocalDraft>& drafts, const QDateTime& now);
    const DraftsListModel& rows() const { return *m_model; }

    // Where `action` of `row` is, in viewport coordinates; empty where the
    // row does not offer it.
    QRect actionRect(int row, HeldAction action) const;

Q_SIGNALS:
    void draftClicked(const LocalDraft& draft);
    void deleteClicked(const LocalDraft& draft);
    void heldActionClicked(const LocalDraft& draft, HeldAction action);

protected:
    // Section labels neither open nor carry the delete button.
    bool opens(int row) const override;
    // An entry that may have gone offers Discard in place of the button.
    bool hasButton(int row) const override;
    QString buttonTooltip() const override;
    void activate(int row, bool onButton) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The held action under `position` in `row`, if any.
    std::optional<HeldAction> actionAt(int row, const QPoint& position) const;

    DraftsListModel* m_model;
    class RowDelegate;
    RowDelegate* m_delegate;
};

} // namespace ostrel

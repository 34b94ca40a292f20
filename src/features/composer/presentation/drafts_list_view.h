#pragma once

#include "core/theme/row_button_list_view.h"
#include "features/mail/domain/local_draft.h"

namespace ostrel {

class DraftsListModel;

// The drafts screen's list: section labels, and rows with an icon (a
// scheduled send or a draft), the subject over the recipients and the first
// line, and a delete button at the right. A click on the button deletes, a
// click anywhere else on a row opens the draft.
class DraftsListView : public RowButtonListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kSectionHeight = 34;
    static constexpr int kSectionGap = 14;

    explicit DraftsListView(QWidget* parent = nullptr);

    void showDrafts(const QList<LocalDraft>& drafts, const QDateTime& now);
    const DraftsListModel& rows() const { return *m_model; }

Q_SIGNALS:
    void draftClicked(const LocalDraft& draft);
    void deleteClicked(const LocalDraft& draft);

protected:
    // Section labels neither open nor carry the delete button.
    bool opens(int row) const override;
    bool hasButton(int row) const override { return opens(row); }
    QString buttonTooltip() const override;
    void activate(int row, bool onButton) override;

private:
    DraftsListModel* m_model;
    class RowDelegate;
    RowDelegate* m_delegate;
};

} // namespace ostrel

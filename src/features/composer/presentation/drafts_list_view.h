#pragma once

#include "features/mail/domain/local_draft.h"

#include <QListView>

namespace ostrel {

class DraftsListModel;

// The drafts screen's list: section labels, and rows with an icon (a
// scheduled send or a draft), the subject over the recipients and the first
// line, and a delete button at the right. A click on the button deletes, a
// click anywhere else on a row opens the draft.
class DraftsListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;
    static constexpr int kSectionHeight = 34;
    static constexpr int kSectionGap = 14;

    explicit DraftsListView(QWidget* parent = nullptr);

    void showDrafts(const QList<LocalDraft>& drafts, const QDateTime& now);
    const DraftsListModel& rows() const { return *m_model; }
    // The delete button of `row` in viewport coordinates; empty on a label.
    QRect deleteRect(int row) const;

Q_SIGNALS:
    void draftClicked(const LocalDraft& draft);
    void deleteClicked(const LocalDraft& draft);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    DraftsListModel* m_model;
    class RowDelegate;
    RowDelegate* m_delegate;
};

} // namespace ostrel

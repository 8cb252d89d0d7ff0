// CListView, the frame's seam for the contents list pane (see list_view.h).
#include "list_view.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "frame/zez_doc.h"

CListView::CListView(CMainFrame& frame, CZezDoc& doc, QWidget* parent) : CPaneView(frame, doc, parent) {
  setObjectName(QStringLiteral("listPane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new QTreeWidget;
  list_->setObjectName(QStringLiteral("listControl"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Type"),
                          QStringLiteral("Date & Time"), QStringLiteral("CD Position")});
  layout->addWidget(list_);
}

void CListView::OnUpdate(int hint, const QVariant&) {
  if (hint == HINT_CLEAR) list_->clear();
}

void CListView::SetForm(int commandId) { form_ = commandId; }

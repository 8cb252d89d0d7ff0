// CStartupNoticeDlg (see startup_notice_dlg.h).
#include "startup_notice_dlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <dwhost/platform.h>

#include "res/own_strings.h"
#include "res/string_table.h"

using namespace dwgui;

namespace {

constexpr int kMaxPath = 260;

QLabel* WrappedLabel(const QString& text, bool bold = false) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// The notice's client area: draws the picture over its own background.
class NoticeFrame : public QFrame {
 public:
  explicit NoticeFrame(const CStartupNoticeDlg* notice) : notice_(notice) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    if (!notice_->Picture().IsValid()) return;
    QPainter painter(this);
    const QRect r = notice_->PictureRect();
    notice_->Picture().Draw(&painter, r.x(), r.y(), r.width(), r.height());
  }

 private:
  const CStartupNoticeDlg* notice_;
};

}  // namespace

CStartupNoticeDlg::CStartupNoticeDlg(int templateId, int platform, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), platform_(platform) {
  setObjectName(QStringLiteral("startupNotice"));
  setWindowTitle(Text(IDS_APP_NAME));
  setWindowModality(Qt::ApplicationModal);
  setAutoFillBackground(true);

  auto* outer = new NoticeFrame(this);
  outer->setFrameShape(QFrame::Panel);
  outer->setFrameShadow(QFrame::Raised);
  auto* outerLayout = new QVBoxLayout(this);
  outerLayout->setContentsMargins(0, 0, 0, 0);
  outerLayout->addWidget(outer);

  auto* grid = new QGridLayout(outer);
  grid->setContentsMargins(10, 5, 12, 10);
  grid->setHorizontalSpacing(14);

  // The recommendations at the top right.
  recommendations_ = new QFrame;
  recommendations_->setFrameShape(QFrame::StyledPanel);
  auto* recLayout = new QVBoxLayout(recommendations_);
  if (templateId == kTemplateWin95) {
    recLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_INTRO), true));
    recLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_CLOSE_APPS)));
    recLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_AUTO_INSERT)));
    // What the recommendation means on this system, in the front end's own words.
    QLabel* linuxLine = WrappedLabel(Text(IDS_NOTICE_LINUX_AUTO_INSERT));
    linuxLine->setObjectName(QStringLiteral("linuxAutoInsert"));
    recLayout->addWidget(linuxLine);
  } else {
    recLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_SHORT), true));
  }

  // The framed warning in four paragraphs.
  auto* warning = new QFrame;
  warning->setFrameShape(QFrame::Box);
  warning->setObjectName(QStringLiteral("copyWarning"));
  auto* warnLayout = new QVBoxLayout(warning);
  warnLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_WARNING_HEAD), true));
  warnLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_WARNING_LAW)));
  warnLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_WARNING_LIABLE)));
  warnLayout->addWidget(WrappedLabel(Text(IDS_NOTICE_WARNING_MAKER)));

  dontShow_ = new QCheckBox(Text(IDS_NOTICE_DONT_SHOW));
  dontShow_->setObjectName(QStringLiteral("dontShowAgain"));
  ok_ = new QPushButton(Text(IDS_BTN_OK));
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);
  ok_->setMinimumWidth(88);
  connect(ok_, &QPushButton::clicked, this, &CStartupNoticeDlg::PressOk);

  // Column 0 is the picture area: twice the OK button's width, painted in paintEvent.
  const int pictureWidth = 2 * ok_->sizeHint().width();
  grid->setColumnMinimumWidth(0, std::max(pictureWidth, 176));
  grid->addWidget(recommendations_, 0, 1);
  grid->addWidget(warning, 1, 1);
  grid->addWidget(dontShow_, 2, 1);
  grid->addWidget(ok_, 3, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->setColumnStretch(1, 1);
  setFixedWidth(600);
}

int CStartupNoticeDlg::LoadPicture(const QString& programPath) {
  // The picture lies beside the program: cut the path after its last separator. An installed
  // program finds it in its data folder instead; a missing picture is named by the first path.
  QString folder = programPath.left(kMaxPath);
  const int cut = folder.lastIndexOf(QLatin1Char('/'));
  folder = cut >= 0 ? folder.left(cut + 1) : QString();
  picturePath_ = folder + QStringLiteral("INTRO.BMP");
  for (const QString& path :
       {picturePath_, folder + QStringLiteral("../share/discwright/INTRO.BMP")}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    file.close();
    picturePath_ = path;
    // A damaged picture still shows the notice, without the picture.
    picture_.Load(path);
    return 1;
  }
  return 0;
}

QRect CStartupNoticeDlg::PictureRect() const {
  const QRect okRect = ok_->geometry();
  const QRect frameRect = recommendations_->geometry();
  const int width = 2 * okRect.width();
  int height = okRect.top() - frameRect.top() - okRect.height() / 2;
  if (platform_ == dwhost::kPlatformWin32s) {
    // The 16-bit bridge's dialogs measured differently; the old sizes are kept.
    if (height < 240) {
      height = 240;
    } else if ((height - 240) % 4 != 0) {
      height = 240 + 5 * ((height - 240) / 4);
    }
  }
  // The picture sits at 10, 5 of the notice's client area.
  return QRect(10, 5, width, height);
}

void CStartupNoticeDlg::PressOk() {
  showAgain_ = dontShow_->isChecked() ? 0 : 1;
  accept();
}

// gui_panes_screenshots OUTPUT_DIR: offscreen pictures of the layout panes in each list form,
// with tracks and with a folder tree, and of every item page and the Invalid name dialog.
// Run it with QT_QPA_PLATFORM=offscreen and private settings, runtime and data folders.
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>

#include "dialogs/invalid_name_dlg.h"
#include "frame/command_ids.h"
#include "pages/prop_file_page.h"
#include "pages/session_page.h"
#include "pages/track_page.h"
#include "pages/vd_date_page.h"
#include "pages/vd_name_page.h"
#include "panes/item_sheets.h"
#include "panes_support.h"
#include "screenshot.h"

namespace {

QString gOut;

void Grab(QWidget& widget, const QString& name) { dwtest::GrabPicture(widget, gOut, name); }

// Shows the next property sheet, grabs each of its pages and cancels it.
void GrabNextSheet(dwtest::ScriptedModalHost& host, const QStringList& names) {
  host.Expect(QStringLiteral("propSheet"), [names](QDialog& dialog) {
    auto& sheet = static_cast<CPropSheet&>(dialog);
    sheet.adjustSize();
    sheet.resize(std::max(470, sheet.width()), sheet.height());
    sheet.show();
    for (int i = 0; i < names.size() && i < sheet.Tabs()->count(); ++i) {
      sheet.Tabs()->setCurrentIndex(i);
      Grab(sheet, names[i]);
    }
    sheet.hide();
    return int(QDialog::Rejected);
  });
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    qWarning("usage: gui_panes_screenshots OUTPUT_DIR");
    return 2;
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(gOut);
  dwtest::RunningProgram program;
  if (!program.Start()) return 1;
  CMainFrame& frame = program.Frame();
  frame.resize(760, 420);
  QTemporaryDir files;

  // A data track with a folder tree dropped from disk.
  program.NewLayout(DM_CDROM, 1, NS_JOLIET);
  const QString project = files.filePath(QStringLiteral("Holiday 2024"));
  for (const char* name :
       {"Beach.jpg", "Harbour.jpg", "Old town.jpg", "notes.txt", "Route map.pdf"}) {
    dwtest::WriteFile(project + QLatin1Char('/') + QLatin1String(name), QByteArray(180000, 'p'));
  }
  for (const char* name : {"Day 1/clip01.mp4", "Day 2/clip02.mp4", "Day 2/Evening/clip03.mp4"}) {
    dwtest::WriteFile(project + QStringLiteral("/Videos/") + QLatin1String(name),
                      QByteArray(400000, 'v'));
  }
  dwtest::WriteFile(files.filePath(QStringLiteral("README.TXT")), "Read me first.");
  QTreeWidget* tree = program.Tree().Tree();
  dwtest::DropOnItem(tree, tree->topLevelItem(0)->child(0),
                     {project, files.filePath(QStringLiteral("README.TXT"))});
  // Show the dropped folder's contents.
  QTreeWidgetItem* holiday = tree->topLevelItem(0)->child(0)->child(0);
  tree->setCurrentItem(holiday);
  CListView& list = program.List();
  const struct {
    int form;
    const char* name;
  } forms[] = {{dwgui::ID_VIEW_DETAILS, "panes-folder-details"},
               {dwgui::ID_VIEW_LARGE_ICONS, "panes-folder-large-icons"},
               {dwgui::ID_VIEW_SMALL_ICONS, "panes-folder-small-icons"},
               {dwgui::ID_VIEW_LIST, "panes-folder-list"}};
  for (const auto& f : forms) {
    frame.RouteCommand(f.form);
    list.SelectRows({1});
    Grab(frame, QString::fromLatin1(f.name));
  }
  frame.RouteCommand(dwgui::ID_VIEW_DETAILS);

  // The data track's sheet and a file's sheet.
  GrabNextSheet(*program.host, {QStringLiteral("page-data-track-general"),
                                QStringLiteral("page-names"), QStringLiteral("page-date-time")});
  dwgui::DataTrackSheet(0);
  GrabNextSheet(*program.host, {QStringLiteral("page-file")});
  list.SelectRows({1});
  frame.SetActivePane(&list);
  frame.RouteCommand(dwgui::ID_PROPERTIES);

  // The Invalid name dialog, for a rename and at the depth limit.
  {
    zezSetNamingStd(NS_ISO9660);
    CInvalidNameDlg dialog(QStringLiteral("Holiday pictures.2024"), QStringLiteral("HOLIDAY_"),
                           0x1B, 1, 0);
    dialog.show();
    Grab(dialog, QStringLiteral("invalid-name"));
    CInvalidNameDlg deep(QStringLiteral("DEEPER"), QStringLiteral("DEEPER"), 0x20, 1, 0);
    deep.show();
    Grab(deep, QStringLiteral("invalid-name-depth"));
    zezSetNamingStd(NS_JOLIET);
  }

  // An XA layout with tracks of every kind: the tracks scheme in each form.
  program.NewLayout(DM_XA, 0);
  QStringList tracks;
  tracks << files.filePath(QStringLiteral("tracks/Opening.wav"));
  dwtest::WriteWav(tracks.last(), 2200);
  tracks << files.filePath(QStringLiteral("tracks/Interlude.wav"));
  dwtest::WriteWav(tracks.last(), 900);
  tracks << files.filePath(QStringLiteral("tracks/VIDEO.ISO"));
  dwtest::WriteForm2Image(tracks.last(), 600);
  dwtest::DropOnItem(tree, tree->topLevelItem(0), tracks);
  const struct {
    int form;
    const char* name;
  } trackForms[] = {{dwgui::ID_VIEW_DETAILS, "panes-tracks-details"},
                    {dwgui::ID_VIEW_LARGE_ICONS, "panes-tracks-large-icons"},
                    {dwgui::ID_VIEW_SMALL_ICONS, "panes-tracks-small-icons"},
                    {dwgui::ID_VIEW_LIST, "panes-tracks-list"}};
  for (const auto& f : trackForms) {
    frame.RouteCommand(f.form);
    Grab(frame, QString::fromLatin1(f.name));
  }
  frame.RouteCommand(dwgui::ID_VIEW_DETAILS);
  GrabNextSheet(*program.host, {QStringLiteral("page-session")});
  dwgui::SessionSheet();
  GrabNextSheet(*program.host, {QStringLiteral("page-track")});
  dwgui::TrackSheet(0);
  program.Stop();
  return 0;
}

// Shared pieces of the drive dialogs' tests: the program started on one emulated recorder at a
// fast suite clock, small source files, layouts and media made by the test itself.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/zez_app.h"
#include "scripted_modal_host.h"

namespace dwemu {
class Device;
}

namespace dialogtest {

// The program with its main window, on a fresh emulated recorder holding a blank 74-minute disc.
struct Program {
  Program();
  ~Program();
  std::unique_ptr<dwtest::ScriptedModalHost> host;
  std::unique_ptr<CZezApp> app;
  QTemporaryDir work;        // source files and copies
  QTemporaryDir workingDir;  // the program's working directory (temporary image)
  std::vector<int> sheets;   // tracks whose property sheet the Write CD-R dialog opened
};

std::shared_ptr<dwemu::Device> Recorder();
// A file of `bytes` bytes in folder; returns its path.
QString MakeFile(const QString& folder, const QString& name, int bytes);
// A 44.1 kHz stereo WAV file of `blocks` blocks of a sawtooth.
QString MakeWav(const QString& folder, const QString& name, int blocks);
// Adds a WAV file as the layout's next track, typed by the engine, at write speed 2;
// zezAddTrack's result.
int AddAudioTrack(const QString& path);
// Adds a file at the root of tree track 0.
void AddToTree(const QString& path, const QString& name);
// Puts a new medium into the recorder: blank of `capacity` blocks, or a pressed audio CD.
void InsertBlank(const QString& folder, uint32_t capacity);
void InsertPressedAudio(const QString& folder, const std::vector<uint32_t>& lengths);
// The texts the message boxes showed since the last call.
QStringList TakeMessages(dwtest::ScriptedModalHost& host, int& seen);

}  // namespace dialogtest

// The image builder's output stream over the engine's block writer (image files, index files
// and the recorder alike).
#pragma once

#include "isofs/iso_sink.h"
#include "recording/block_writer.h"

// Passes the image builder's stream calls straight to a CBlockWriter and hands its results back
// unchanged, so CVfsVolume::Write needs no knowledge of the destination. Opening the output and
// beginning and ending the track stay with the caller, as in WriteIso.
class CBlockWriterSink : public CIsoSink {
 public:
  explicit CBlockWriterSink(CBlockWriter& writer) : m_writer(writer) {}
  int Append(const void* data, std::uint32_t length, bool runOn) override {
    return m_writer.Append(data, length, runOn);
  }
  int CloseBlock() override { return m_writer.CloseBlock(false); }
  int AppendFile(const std::string& path, std::uint64_t length) override {
    return m_writer.AppendFileExactly(path, length);
  }
  void ExpectFiles(std::vector<std::pair<const std::string*, std::uint64_t>> files) override {
    m_writer.ExpectFiles(std::move(files));
  }
  int CheckFolderSource(const std::string& path) override {
    return m_writer.CheckFolderSource(path);
  }
  int CheckEmptySource(const std::string& path) override { return m_writer.CheckEmptySource(path); }
  int Finish() override { return m_writer.Finish(); }

 private:
  // Borrowed, not owned: the writer must outlive this sink.
  CBlockWriter& m_writer;
};

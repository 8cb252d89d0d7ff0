// The documents of --json, one schema for all commands (docs/json.md, docs/dwcli.schema.json).
// Every document is an object with "schema_version" and "command" first; a command that fails
// prints {"error": {...}} in its document instead of its result. Fields are only ever added
// within a version: a reader ignores members it does not know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/arguments.h"
#include "dwdrive.h"
#include "dwjobs/disc_report.h"
#include "output/json.h"

namespace dwemu {
struct DriveStatus;
struct MediumInfo;
}  // namespace dwemu

namespace dwcli {

inline constexpr int kJsonSchemaVersion = 1;

// The option every command with a JSON form takes.
extern const OptionSpec kJsonOption;

// {"schema_version": 1, "command": NAME}; the command adds its members.
Json JsonDocument(const std::string& command);
// Prints the document on standard output.
void PrintJson(const Json& document);
// Whether a document was printed (a failing command that printed none gets an error document).
bool JsonPrinted();

// info: "disc", "sessions" and "tracks" of the report. Further members (the disc's texts, its
// identifiers) are added to the document by whoever reads them.
void AddDiscReport(Json& document, const dwjobs::DiscReport& report);

// drives: one entry per recorder found.
Json DriveEntry(const _cdrDriveEntry_t& entry);

// virtual status: the tray and the medium.
void AddDriveStatus(Json& document, const dwemu::DriveStatus& status,
                    const dwemu::MediumInfo* medium, std::uint64_t writtenBlocks);

// burn, copy: what the job ended with (the system's result text and code).
Json JobResult(int code, const std::string& text);

// An error: the message and, when the system gave one, its code.
Json JsonError(const std::string& message, int code);

// "2026-12-19T06:45:00+01:00" in local time; null for an unknown time (-1).
Json JsonLocalTime(std::int64_t seconds);

}  // namespace dwcli

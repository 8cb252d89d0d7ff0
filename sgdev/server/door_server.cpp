// The door server: one thread that owns the emulated drives, starts the program with the
// preload library and answers every fake descriptor of it and its children.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "../protocol/door_protocol.h"
#include "door_session.h"
#include "drive_folder.h"
#include "dwsgdev/door.h"
#include "stub_disk.h"

namespace dwsgdev {
namespace {

namespace fs = std::filesystem;

// Wakes the poll in Serve when a child ends. It is global because a signal handler gets no context
// pointer; RunDoor opens it before it installs the handler.
int g_childPipe[2] = {-1, -1};

// Does only what is allowed in a signal handler: one write. errno is put back because the
// interrupted code may be about to read it. The pipe doesn't block, so when it is full the byte is
// lost, which does no harm since unread bytes already wake the poll.
void OnChild(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_childPipe[1], &byte, 1);
  errno = saved;
}

// A stream socket may deliver a frame in pieces, so this loops until length bytes are in. False
// means that the peer closed or the call failed; a length of 0 succeeds at once.
bool ReadAll(int fd, void* data, std::size_t length) {
  auto* p = static_cast<char*>(data);
  while (length > 0) {
    const ssize_t got = recv(fd, p, length, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    // With MSG_NOSIGNAL a client that has gone gives an error here; without it SIGPIPE would end
    // the door and all its drives.
    const ssize_t sent = send(fd, p, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    p += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Holds the devices, the nodes that point to them, and one session per connection. Everything runs
// on the thread that calls Serve, so the open counts and locks in the nodes need no mutex.
class Door {
 public:
  // The order matters: devices first, then their descriptions and nodes, then the folder, socket
  // and table. The table needs the described devices and the socket's path.
  explicit Door(const DoorOptions& options) {
    settings_.descriptorSense = options.descriptorSense;
    if (!options.tracePath.empty()) {
      settings_.trace = std::fopen(options.tracePath.c_str(), "a");
      if (!settings_.trace) throw std::runtime_error("cannot open the trace " + options.tracePath);
    }
    // The disks take the lowest host and sg numbers, and the drives follow. With two disks and two
    // drives, sg0 and sg1 are disks, sg2 belongs to sr0 and sg3 to sr1.
    for (int h = 0; h < options.hostsBefore; ++h) {
      auto d = std::make_unique<DoorDevice>();
      d->device = MakeStubDisk();
      d->host = h;
      d->sgNumber = h;
      d->maxTransfer = kDefaultMaxTransfer;
      devices_.push_back(std::move(d));
    }
    int number = 0;
    for (const DoorDrive& drive : options.drives) {
      auto d = std::make_unique<DoorDevice>();
      d->folder = drive.folder;
      d->device = OpenDriveFolder(drive.folder);
      d->host = options.hostsBefore + number;
      d->sgNumber = options.hostsBefore + number;
      // The increment stands at the last use of number, after host and sgNumber were computed from
      // the old value.
      d->driveNumber = number++;
      d->maxTransfer = drive.maxTransfer;
      devices_.push_back(std::move(d));
    }
    for (auto& d : devices_) {
      Describe(*d);
      AddNode("sg" + std::to_string(d->sgNumber), false, 21, d->sgNumber, d.get());
      if (d->driveNumber >= 0)
        AddNode("sr" + std::to_string(d->driveNumber), true, 11, d->driveNumber, d.get());
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/dwsgdev-XXXXXX";
    // mkdtemp replaces the XXXXXX in base itself and creates the folder with access for the owner
    // only, so base holds the real name afterwards.
    if (!mkdtemp(base.data())) throw std::runtime_error("cannot make a folder like " + base);
    dir_ = base;
    fs::create_directory(dir_ + "/" + DWSG_EMPTY_DIR);
    const std::string socketPath = dir_ + "/" + DWSG_SOCKET_FILE;
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array, and a long TMPDIR can overflow it. The test uses >= to keep
    // room for the ending zero byte that strcpy writes.
    if (socketPath.size() >= sizeof address.sun_path)
      throw std::runtime_error("folder name too long");
    std::strcpy(address.sun_path, socketPath.c_str());
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0)
      throw std::runtime_error("cannot listen on " + socketPath + ": " + std::strerror(errno));
    // The temporary stream is closed at the end of this statement, so the table is written out
    // before RunDoor forks the program that reads it.
    std::ofstream(dir_ + "/" + DWSG_TABLE_FILE) << TableText(devices_, socketPath);
  }

  ~Door() {
    for (auto& [fd, session] : sessions_) close(fd);
    if (listener_ >= 0) close(listener_);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
    if (settings_.trace) std::fclose(settings_.trace);
  }

  const std::string& Folder() const { return dir_; }

  // Serves until the child has ended and its descriptors are closed (or a grace period ends).
  int Serve(pid_t child) {
    // -1 means that the child is still running; real statuses are 0 or more.
    int status = -1;
    auto endedAt = std::chrono::steady_clock::time_point::max();
    for (;;) {
      // Children of the program may outlive it with descriptors still open. They are served for up
      // to two more seconds; with no sessions left the loop ends at once.
      if (status >= 0 && (sessions_.empty() ||
                          std::chrono::steady_clock::now() - endedAt > std::chrono::seconds(2)))
        break;
      // The list is rebuilt each round because sessions come and go. The pipe and the listener
      // keep positions 0 and 1, and the sessions start at 2.
      std::vector<pollfd> polls = {{g_childPipe[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (auto& [fd, session] : sessions_) polls.push_back({fd, POLLIN, 0});
      // While the child runs only events matter, so the wait has no limit. Afterwards it wakes
      // every 100 ms so that the grace period is checked even when the clients are silent.
      const int ready = poll(polls.data(), polls.size(), status >= 0 ? 100 : -1);
      // A signal ends poll with EINTR. The revents are still 0 then, so the round does nothing,
      // and the next one finds the byte written by OnChild.
      if (ready < 0 && errno != EINTR) break;
      if (polls[0].revents & POLLIN) {
        char drain[64];
        [[maybe_unused]] ssize_t n = read(g_childPipe[0], drain, sizeof drain);
        int raw = 0;
        // The pipe tells only that some child ended, so the status is asked without waiting and
        // for this child alone. Once it is known, waitpid is not called again.
        if (status < 0 && waitpid(child, &raw, WNOHANG) == child) {
          // Follows the shell's convention: exit code 3 gives 3, and death by signal 9 gives 137.
          status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
          endedAt = std::chrono::steady_clock::now();
        }
      }
      if (polls[1].revents & POLLIN) {
        // Takes one connection a round; poll reports the listener again if more are waiting. The
        // new session isn't in polls yet and is first read in the next round.
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) sessions_[fd].fd = fd;
      }
      // Walks the polls list and not sessions_, because Drop erases from the map.
      for (std::size_t i = 2; i < polls.size(); ++i)
        if (polls[i].revents & (POLLIN | POLLHUP | POLLERR))
          if (!Handle(polls[i].fd)) Drop(polls[i].fd);
    }
    // Without a status the loop ended because poll failed, which counts as failure 1.
    return status < 0 ? 1 : status;
  }

 private:
  void AddNode(const std::string& name, bool block, unsigned major, int minor, DoorDevice* d) {
    DoorNode& node = nodes_[name];
    node.name = name;
    node.block = block;
    node.major = major;
    node.minor = static_cast<unsigned>(minor);
    node.device = d;
  }

  // Undoes what the session added to its node: the opens, the exclusive open, the flock and the
  // record lock. A session whose open was refused has no node, so no count is lowered for it.
  void Drop(int fd) {
    auto it = sessions_.find(fd);
    if (it == sessions_.end()) return;
    Session& s = it->second;
    if (s.node) {
      --s.node->opens;
      if (s.holdsExclusive) --s.node->exclusiveOpens;
      if (s.holdsFlock) {
        // An exclusive flock has one holder, so if the node is in exclusive mode and this session
        // holds a lock, the lock is its own. Otherwise it was one of the shared ones.
        if (s.node->flockExclusive)
          s.node->flockExclusive = false;
        else
          --s.node->flockShared;
      }
      if (s.lockPid && s.node->recordLockPid == s.lockPid) s.node->recordLockPid = 0;
    }
    close(fd);
    sessions_.erase(it);
  }

  // Fills in the magic and the length, so callers set only their own fields. The header goes out
  // before the data, and false tells Serve to drop the connection.
  bool Reply(Session& s, dwsg_reply& reply, const void* data = nullptr, std::size_t length = 0) {
    reply.magic = DWSG_MAGIC;
    reply.data_length = static_cast<std::uint32_t>(length);
    return WriteAll(s.fd, &reply, sizeof reply) && (length == 0 || WriteAll(s.fd, data, length));
  }

  // Reads one whole request and answers it. A false return means a broken frame, a closed peer or
  // a refused open, and makes Serve drop the connection. A failed operation on an open node is a
  // normal reply with an error number.
  bool Handle(int fd) {
    Session& s = sessions_[fd];
    dwsg_request request;
    if (!ReadAll(fd, &request, sizeof request) || request.magic != DWSG_MAGIC ||
        request.data_length > DWSG_MAX_FRAME_DATA)
      return false;
    std::vector<std::uint8_t> data(request.data_length);
    if (!data.empty() && !ReadAll(fd, data.data(), data.size())) return false;
    dwsg_reply reply{};
    if (request.op == DWSG_OP_OPEN) return Open(s, request, reply);
    // Every other operation uses the node, so a connection that hasn't opened one is dropped.
    if (!s.node) return false;
    switch (request.op) {
      case DWSG_OP_SCSI:
        return Scsi(s, request, data, reply);
      case DWSG_OP_READ:
        return Read(s, request, reply);
      case DWSG_OP_SEEK:
        return Seek(s, request, reply);
      case DWSG_OP_IOCTL: {
        std::vector<std::uint8_t> out;
        int error = 0;
        reply.result = AnswerIoctl(s, settings_, request.u.ioctl.request, request.u.ioctl.value,
                                   data, out, request.u.ioctl.out_length, &error);
        reply.error = error;
        // The client can store no more than out_length bytes, so a longer answer is cut. After an
        // error no data is sent at all.
        if (out.size() > request.u.ioctl.out_length) out.resize(request.u.ioctl.out_length);
        return Reply(s, reply, out.data(), error ? 0 : out.size());
      }
      case DWSG_OP_FLOCK:
        return Flock(s, request.u.flock.operation, reply);
      case DWSG_OP_RECORD_LOCK:
        return RecordLock(s, request, reply);
      case DWSG_OP_TRACE:
        TraceNote(settings_, s, std::string(data.begin(), data.end()));
        return Reply(s, reply);
      default:
        return false;
    }
  }

  // Ties the connection to a node for the rest of its life; a second open on it is refused. Errors
  // are sent as "Reply and false", so the client learns the error number before the connection is
  // dropped.
  bool Open(Session& s, const dwsg_request& request, dwsg_reply& reply) {
    if (s.node) return false;
    // One byte longer than the field, so a name that fills all 16 bytes still ends with a zero.
    char name[DWSG_NODE_NAME_SIZE + 1] = {};
    std::memcpy(name, request.u.open.node, DWSG_NODE_NAME_SIZE);
    auto it = nodes_.find(name);
    if (it == nodes_.end()) {
      reply.error = ENOENT;
      return Reply(s, reply) && false;
    }
    DoorNode& node = it->second;
    const int flags = request.u.open.flags;
    const bool exclusive = flags & O_EXCL;
    // On a generic node O_EXCL needs the node to itself, and an exclusive holder keeps everyone
    // else out. On a block node it conflicts only with another O_EXCL, so plain opens of sr0 still
    // succeed beside an exclusive one.
    if ((exclusive && (node.exclusiveOpens > 0 || (!node.block && node.opens > 0))) ||
        (!node.block && node.exclusiveOpens > 0)) {
      reply.error = EBUSY;
      return Reply(s, reply) && false;
    }
    // Set before the disc check because RunScsi works on the session. If that check fails it is
    // cleared again, or Drop would take back an open that was never counted.
    s.node = &node;
    s.flags = flags;
    s.reservedSize = std::min<int>(32768, static_cast<int>(node.device->maxTransfer));
    if (node.block) s.timeout = 0;
    // As on a real CD drive, O_NONBLOCK opens the node without a disc, which programs need in
    // order to open the tray or ask for the drive's status.
    if (node.block && !(flags & O_NONBLOCK)) {
      // Opening the block node for data needs a disc, and a pressed or recordable CD cannot
      // be opened for writing.
      std::uint8_t tur[6] = {};
      // Six zero bytes are TEST UNIT READY.
      ScsiOutcome o = RunScsi(s, settings_, tur, 6, dwemu::Direction::None, nullptr, 0);
      const auto& sense = o.result.sense;
      // Code 0x3A means that no medium is present. Fixed sense data (0x70) has it in byte 12,
      // descriptor sense data (0x72) in byte 2. Other failures don't stop a read-only open.
      const bool noMedium = o.result.targetStatus != dwemu::kStatusGood &&
                            ((sense.size() > 12 && sense[0] == 0x70 && sense[12] == 0x3A) ||
                             (sense.size() > 2 && sense[0] == 0x72 && sense[2] == 0x3A));
      if (noMedium || (flags & O_ACCMODE) != O_RDONLY) {
        reply.error = noMedium ? ENOMEDIUM : EROFS;
        s.node = nullptr;
        return Reply(s, reply) && false;
      }
    }
    // Counted only after all checks have passed, so it matches the decrement in Drop.
    ++node.opens;
    if (exclusive) {
      ++node.exclusiveOpens;
      s.holdsExclusive = true;
    }
    return Reply(s, reply);
  }

  bool Scsi(Session& s, const dwsg_request& request, std::vector<std::uint8_t>& data,
            dwsg_reply& reply) {
    const auto& q = request.u.scsi;
    const auto direction = q.direction == DWSG_DIR_TO_DEVICE     ? dwemu::Direction::ToTarget
                           : q.direction == DWSG_DIR_FROM_DEVICE ? dwemu::Direction::FromTarget
                                                                 : dwemu::Direction::None;
    // Checked before any buffer is sized; 16 is the room for the command in the request. A frame
    // beyond these limits ends the connection.
    if (q.transfer_length > DWSG_MAX_FRAME_DATA || q.cdb_length > 16) return false;
    // Data from the device needs a buffer of the caller's size, zeroed first. Data to the device
    // came with the request and must have exactly the announced length, because that length is
    // passed to RunScsi.
    if (direction == dwemu::Direction::FromTarget) data.assign(q.transfer_length, 0);
    if (direction == dwemu::Direction::ToTarget && data.size() != q.transfer_length) return false;
    const auto started = std::chrono::steady_clock::now();
    ScsiOutcome o = RunScsi(s, settings_, q.cdb, q.cdb_length, direction, data.data(),
                            q.transfer_length, q.via == DWSG_VIA_SEND_PACKET ? "packet" : nullptr);
    reply.error = o.error;
    reply.target_status = o.result.targetStatus;
    reply.driver_status = o.result.sense.empty() ? 0 : 0x08;  // DRIVER_SENSE
    // Limited to the caller's buffer, which also keeps the reply below from reading past the end
    // of data.
    reply.transferred =
        static_cast<std::uint32_t>(std::min<std::size_t>(o.result.transferred, q.transfer_length));
    // Longer sense data is cut to the 252 bytes that the reply can hold.
    reply.sense_length =
        static_cast<std::uint32_t>(std::min<std::size_t>(o.result.sense.size(), DWSG_SENSE_SIZE));
    if (reply.sense_length) std::memcpy(reply.sense, o.result.sense.data(), reply.sense_length);
    reply.duration_ms =
        static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count());
    // Only a read from the device sends data back, and only as much as was transferred. A bad
    // target status alone doesn't suppress it.
    const bool in = o.error == 0 && direction == dwemu::Direction::FromTarget;
    return Reply(s, reply, data.data(), in ? reply.transferred : 0);
  }

  // Number of 2048-byte blocks, from READ CAPACITY(10). The answer starts with the address of the
  // last block, high byte first, so one is added: 0, 0, 0, 99 gives 100 blocks. A failure gives 0,
  // which Read takes as the end of the data.
  std::uint64_t Capacity(Session& s) {
    std::uint8_t cdb[10] = {0x25}, answer[8] = {};
    ScsiOutcome o = RunScsi(s, settings_, cdb, 10, dwemu::Direction::FromTarget, answer, 8);
    if (o.error || o.result.targetStatus != dwemu::kStatusGood) return 0;
    return (std::uint64_t(answer[0]) << 24 | answer[1] << 16 | answer[2] << 8 | answer[3]) + 1;
  }

  // Turns a byte range into block reads. At or past the end it returns 0 bytes, as at the end of a
  // file. One call returns at most 32 MiB; a caller that wants more gets a short count and must
  // read again.
  bool Read(Session& s, const dwsg_request& request, dwsg_reply& reply) {
    const std::uint64_t at = request.u.read.offset < 0 ? s.offset : request.u.read.offset;
    std::uint64_t length = std::min<std::uint64_t>(request.u.read.length, DWSG_MAX_FRAME_DATA / 2);
    const std::uint64_t end = Capacity(s) * 2048;
    if (at >= end) length = 0;
    length = std::min(length, end > at ? end - at : 0);
    std::vector<std::uint8_t> out;
    out.reserve(length);
    // One command may not exceed the drive's transfer limit: 65536 bytes gives 32 blocks. At least
    // one block is read, or the loop would never advance.
    const std::uint32_t chunkBlocks =
        std::max<std::uint32_t>(1, s.node->device->maxTransfer / 2048);
    std::uint64_t position = at;
    while (out.size() < length) {
      const std::uint64_t block = position / 2048;
      const std::uint64_t offsetInBlock = position % 2048;
      const std::uint64_t wanted = length - out.size();
      // Enough whole blocks to cover the rest, rounded up. Position 3000 with 5000 bytes wanted
      // starts 952 bytes into block 1, and (952 + 5000 + 2047) / 2048 gives 3 blocks.
      const auto blocks = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(chunkBlocks, (offsetInBlock + wanted + 2047) / 2048));
      std::vector<std::uint8_t> buffer(std::size_t(blocks) * 2048);
      // READ(10): the block address and the block count are stored high byte first.
      const std::uint8_t cdb[10] = {0x28,
                                    0,
                                    std::uint8_t(block >> 24),
                                    std::uint8_t(block >> 16),
                                    std::uint8_t(block >> 8),
                                    std::uint8_t(block),
                                    0,
                                    std::uint8_t(blocks >> 8),
                                    std::uint8_t(blocks),
                                    0};
      ScsiOutcome o = RunScsi(s, settings_, cdb, 10, dwemu::Direction::FromTarget, buffer.data(),
                              buffer.size());
      if (o.error || o.result.targetStatus != dwemu::kStatusGood) {
        // An error at the very start is reported as EIO. After some data the call ends with a
        // short count, and the next read meets the error at its first block.
        if (out.empty()) {
          reply.error = EIO;
          return Reply(s, reply);
        }
        break;
      }
      // Leaves out the bytes before the position and after the wanted end. In the example, 6144 -
      // 952 leaves 5192 bytes, of which 5000 are taken.
      const std::size_t take =
          static_cast<std::size_t>(std::min<std::uint64_t>(wanted, buffer.size() - offsetInBlock));
      out.insert(out.end(), buffer.begin() + offsetInBlock, buffer.begin() + offsetInBlock + take);
      position += take;
    }
    // Only a read at the descriptor's own offset moves it, and only by what was delivered.
    if (request.u.read.offset < 0) s.offset += out.size();
    reply.result = static_cast<std::int64_t>(out.size());
    return Reply(s, reply, out.data(), out.size());
  }

  // Works like lseek. A target past the end is accepted, and Read returns 0 bytes there; a
  // negative one gives EINVAL and leaves the offset as it was.
  bool Seek(Session& s, const dwsg_request& request, dwsg_reply& reply) {
    std::int64_t base = 0;
    switch (request.u.seek.whence) {
      case SEEK_SET:
        break;
      case SEEK_CUR:
        base = static_cast<std::int64_t>(s.offset);
        break;
      case SEEK_END:
        base = static_cast<std::int64_t>(Capacity(s) * 2048);
        break;
      default:
        reply.error = EINVAL;
        return Reply(s, reply);
    }
    const std::int64_t target = base + request.u.seek.offset;
    if (target < 0) {
      reply.error = EINVAL;
      return Reply(s, reply);
    }
    s.offset = static_cast<std::uint64_t>(target);
    reply.result = target;
    return Reply(s, reply);
  }

  // Answers at once, with or without LOCK_NB: a lock that is taken gives EWOULDBLOCK.
  bool Flock(Session& s, int operation, dwsg_reply& reply) {
    DoorNode& n = *s.node;
    const int kind = operation & ~LOCK_NB;
    // The session's own lock is given up before the new one is tried, so it can't block itself. As
    // with flock on Linux, a failed conversion loses the old lock: if one of two shared holders
    // asks for an exclusive lock, it is refused and holds nothing.
    if (s.holdsFlock) {  // converting or releasing our own lock
      if (n.flockExclusive)
        n.flockExclusive = false;
      else
        --n.flockShared;
      s.holdsFlock = false;
    }
    if (kind == LOCK_UN) return Reply(s, reply);
    const bool busy = n.flockExclusive || (kind == LOCK_EX && n.flockShared > 0);
    if (busy) {
      reply.error = EWOULDBLOCK;
      return Reply(s, reply);
    }
    if (kind == LOCK_EX)
      n.flockExclusive = true;
    else
      ++n.flockShared;
    s.holdsFlock = true;
    return Reply(s, reply);
  }

  // Each node has one record lock, held by a process id, with 0 for nobody. The process that holds
  // it may set it again.
  bool RecordLock(Session& s, const dwsg_request& request, dwsg_reply& reply) {
    DoorNode& n = *s.node;
    const int pid = request.pid;
    const int holder = n.recordLockPid;
    if (request.u.record_lock.command == F_GETLK || request.u.record_lock.command == F_OFD_GETLK) {
      // Reports the process that stands in the way; 0 means that the caller could take the lock,
      // because it is free or already its own.
      reply.result = holder && holder != pid ? holder : 0;
      return Reply(s, reply);
    }
    if (request.u.record_lock.type == F_UNLCK) {
      // Unlocking succeeds in any case but frees the node only if the caller is the holder.
      if (holder == pid) n.recordLockPid = 0;
      s.lockPid = 0;
      return Reply(s, reply);
    }
    if (holder && holder != pid) {
      reply.error = EAGAIN;
      return Reply(s, reply);
    }
    n.recordLockPid = pid;
    s.lockPid = pid;
    return Reply(s, reply);
  }

  DoorSettings settings_;
  // Held by pointer so that each device keeps its address while the vector grows; the nodes point
  // to them.
  std::vector<std::unique_ptr<DoorDevice>> devices_;
  // Sessions keep pointers to these entries, and a map doesn't move its entries. Nodes are added
  // only in the constructor.
  std::map<std::string, DoorNode> nodes_;
  std::map<int, Session> sessions_;
  std::string dir_;
  int listener_ = -1;
};

// The door's library goes first, so its functions are found before those of libraries that the
// user already preloads.
std::string JoinPreload(const std::string& library) {
  const char* old = std::getenv("LD_PRELOAD");
  return old && *old ? library + ":" + old : library;
}

}  // namespace

// Looks in three places in turn: the environment variable, the folder of the binary that contains
// dwemu::OpenDevice, and the lib folder beside the executable's own. A path from the variable is
// returned without a check here; RunDoor tests that it exists.
std::string FindPreloadLibrary() {
  if (const char* given = std::getenv("DWRIGHT_SGDEV_LIBRARY"); given && *given) return given;
  std::vector<fs::path> folders;
  Dl_info info{};
  // dladdr names the file that holds this function: the shared library, or the executable itself
  // if it is linked in statically.
  if (dladdr(reinterpret_cast<void*>(&dwemu::OpenDevice), &info) && info.dli_fname)
    folders.push_back(fs::path(info.dli_fname).parent_path());
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Goes two levels up from the executable, so /opt/x/bin/dwcli leads to /opt/x/lib.
  if (!ec) folders.push_back(exe.parent_path().parent_path() / "lib");
  for (const fs::path& folder : folders)
    for (const fs::path& candidate :
         {folder / "libdwsgdev.so", folder / "discwright" / "libdwsgdev.so"})
      if (fs::exists(candidate, ec)) return fs::absolute(candidate, ec).string();
  return {};
}

// Runs the command against a new Door and returns its exit status as Serve reports it. Setup
// errors throw; a command that can't be started shows up as status 126 or 127.
int RunDoor(const DoorOptions& options, const std::vector<std::string>& command) {
  if (command.empty()) throw std::runtime_error("no command to run");
  const std::string library =
      options.preloadLibrary.empty() ? FindPreloadLibrary() : options.preloadLibrary;
  if (library.empty() || !fs::exists(library))
    throw std::runtime_error("the preload library libdwsgdev.so was not found");
  // Created before the fork, so the socket is listening and the table is complete when the program
  // starts.
  Door door(options);
  // Close-on-exec keeps the pipe out of the program. Non-blocking mode keeps the handler from
  // hanging on a full pipe.
  if (pipe2(g_childPipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
  struct sigaction onChild {};
  onChild.sa_handler = OnChild;
  // SA_NOCLDSTOP leaves out children that are merely stopped. The handler is installed before the
  // fork, so even a child that ends at once is noticed.
  onChild.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &onChild, nullptr);
  // The program gets the terminal's interrupts; the door stays until it has ended.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const std::string preload = JoinPreload(library);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Ignored signals stay ignored across exec, so without this reset the program could not be
    // interrupted from the terminal.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv(DWSG_ENV_DIR, door.Folder().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // In a build with AddressSanitizer the preloaded library brings in its runtime, which refuses
    // to start unless it comes first among the libraries. This option turns that check off, and
    // the user's own options are kept in front.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS",
           ((asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0")
               .c_str(),
           1);
#endif
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure, so everything below is the error path of the child.
    execvp(argv[0], argv.data());
    const std::string message =
        "dwcli: cannot run " + command[0] + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t n = write(2, message.c_str(), message.size());
    // The codes are those of a shell: 127 when the command isn't found, 126 when it can't be run.
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(errno == ENOENT ? 127 : 126);
  }
  const int status = door.Serve(child);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  // The handler goes before the pipe is closed; otherwise a late SIGCHLD would write into a closed
  // descriptor or one reused for something else.
  signal(SIGCHLD, SIG_DFL);
  close(g_childPipe[0]);
  close(g_childPipe[1]);
  return status;
}

}  // namespace dwsgdev

/*
 * Holds dropped paths under numbered tickets, from 1 up, until WinQueryDroppedFile takes them out;
 * one lock guards the map and the counter.
 */
#include "platform/win/file_drop.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex dropsLock;
std::map<uint64_t, std::string> drops;
uint64_t nextTicket = 0;

}  // namespace

uint64_t KeepDroppedFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(dropsLock);
  drops[++nextTicket] = path;
  return nextTicket;
}

LONG WinQueryDroppedFile(MPARAM ticket, LONG length, char* buffer) {
  std::lock_guard<std::mutex> guard(dropsLock);
  auto found = drops.find(static_cast<uint64_t>(ticket));
  if (found == drops.end()) return 0;
  const std::string path = found->second;
  // Removed before the size check, so a call with too small a buffer also uses up the ticket.
  drops.erase(found);
  if (!buffer || length <= 0 || path.size() + 1 > static_cast<size_t>(length)) return 0;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<LONG>(path.size());
}

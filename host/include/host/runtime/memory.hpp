// Host memory: relocatable handles (parameter blocks, match arrays) and the
// plain blocks of the basic services. Every handle and block is tracked, so a
// foreign or disposed one is refused and a test can count what is still live.
#pragma once

#include <sdk/sdk.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host::inline runtime {

struct Counters;

class MemoryManager {
public:
    explicit MemoryManager(Counters& counters) : counters_(counters) {}
    ~MemoryManager();

    // Handles: zero-filled when made and when grown.
    ErrorCode newHandle(int32_t size, MemHandle* handle);
    ErrorCode disposeHandle(MemHandle handle);
    ErrorCode handleSize(MemHandle handle, int32_t* size) const;
    ErrorCode setHandleSize(MemHandle handle, int32_t size);
    ErrorCode pointer(MemHandle handle, void** pointer) const;
    bool isHandle(MemHandle handle) const { return handles_.count(handle) != 0; }
    // The bytes of a handle (null for a foreign one); for the host's own use.
    std::vector<uint8_t>* bytes(MemHandle handle);

    // Blocks of the basic services.
    ErrorCode allocateBlock(int32_t size, void** block);
    ErrorCode freeBlock(void* block);
    ErrorCode reallocateBlock(void* block, int32_t size, void** newBlock);
    bool isBlock(const void* block) const { return blocks_.count(block) != 0; }

private:
    Counters& counters_;
    std::unordered_map<MemHandle, std::unique_ptr<std::vector<uint8_t>>> handles_;
    std::unordered_map<const void*, std::unique_ptr<uint8_t[]>> blocks_;
    std::unordered_map<const void*, int32_t> blockSizes_;
};

}  // namespace host::runtime

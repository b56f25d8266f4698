#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>

#include <cstring>

namespace host::inline runtime {

MemoryManager::~MemoryManager() = default;

ErrorCode MemoryManager::newHandle(int32_t size, MemHandle* handle) {
    if (!handle) return kBadParameter;
    *handle = nullptr;
    if (size < 0) return kBadParameter;
    auto bytes = std::make_unique<std::vector<uint8_t>>(static_cast<size_t>(size), uint8_t{0});
    // The handle is the address of the vector object, which never moves.
    MemHandle h = reinterpret_cast<MemHandle>(bytes.get());
    handles_.emplace(h, std::move(bytes));
    ++counters_.liveHandles;
    *handle = h;
    return kNoErr;
}

ErrorCode MemoryManager::disposeHandle(MemHandle handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return kBadParameter;
    handles_.erase(it);
    --counters_.liveHandles;
    return kNoErr;
}

ErrorCode MemoryManager::handleSize(MemHandle handle, int32_t* size) const {
    auto it = handles_.find(handle);
    if (it == handles_.end() || !size) return kBadParameter;
    *size = static_cast<int32_t>(it->second->size());
    return kNoErr;
}

ErrorCode MemoryManager::setHandleSize(MemHandle handle, int32_t size) {
    auto it = handles_.find(handle);
    if (it == handles_.end() || size < 0) return kBadParameter;
    it->second->resize(static_cast<size_t>(size), 0);
    return kNoErr;
}

ErrorCode MemoryManager::pointer(MemHandle handle, void** p) const {
    auto it = handles_.find(handle);
    if (it == handles_.end() || !p) return kBadParameter;
    *p = it->second->data();
    return kNoErr;
}

std::vector<uint8_t>* MemoryManager::bytes(MemHandle handle) {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : it->second.get();
}

ErrorCode MemoryManager::allocateBlock(int32_t size, void** block) {
    if (!block) return kBadParameter;
    *block = nullptr;
    if (size < 0) return kBadParameter;
    // Blocks are not cleared by contract; the host zero-fills them anyway so
    // that no module ever sees stale bytes.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]());
    void* p = bytes.get();
    blocks_.emplace(p, std::move(bytes));
    blockSizes_[p] = size;
    ++counters_.liveBlocks;
    *block = p;
    return kNoErr;
}

ErrorCode MemoryManager::freeBlock(void* block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return kBadParameter;
    blocks_.erase(it);
    blockSizes_.erase(block);
    --counters_.liveBlocks;
    return kNoErr;
}

ErrorCode MemoryManager::reallocateBlock(void* block, int32_t size, void** newBlock) {
    if (!newBlock || size < 0) return kBadParameter;
    if (!block) return allocateBlock(size, newBlock);
    auto it = blocks_.find(block);
    if (it == blocks_.end()) return kBadParameter;
    void* fresh = nullptr;
    ErrorCode err = allocateBlock(size, &fresh);
    if (err) return err;
    std::memcpy(fresh, block, static_cast<size_t>(std::min(size, blockSizes_[block])));
    freeBlock(block);
    *newBlock = fresh;
    return kNoErr;
}

}  // namespace host::runtime

#include <host/dialogs/dialogs.hpp>
#include <host/runtime/host.hpp>
#include <host/runtime/memory.hpp>
#include <host/loading/plugin_manager.hpp>
#include <host/runtime/preferences.hpp>
#include <host/runtime/registry.hpp>
#include <host/runtime/suite_server.hpp>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace host::inline runtime {

namespace {
Host* gCurrent = nullptr;

ErrorCode BasicAcquireSuite(const char* name, int32_t version, const void** suite) {
    Host* h = Host::currentOrNull();
    if (!h) return kSuiteNotFound;
    return h->suites().acquire(name, version, suite);
}
ErrorCode BasicReleaseSuite(const char* name, int32_t version) {
    Host* h = Host::currentOrNull();
    if (!h) return kSuiteNotFound;
    return h->suites().release(name, version);
}
int32_t BasicIsEqual(const char* a, const char* b) {
    if (!a || !b) return 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}
ErrorCode BasicAllocateBlock(int32_t size, void** block) {
    Host* h = Host::currentOrNull();
    if (!h) return kOutOfMemory;
    const ErrorCode result = h->memory().allocateBlock(size, block);
    if (result == kOutOfMemory) h->noteOutOfMemory();
    return result;
}
ErrorCode BasicFreeBlock(void* block) {
    Host* h = Host::currentOrNull();
    if (!h) return kBadParameter;
    return h->memory().freeBlock(block);
}
ErrorCode BasicReallocateBlock(void* block, int32_t size, void** newBlock) {
    Host* h = Host::currentOrNull();
    if (!h) return kOutOfMemory;
    const ErrorCode result = h->memory().reallocateBlock(block, size, newBlock);
    if (result == kOutOfMemory) h->noteOutOfMemory();
    return result;
}

const BasicServices kBasicServices = {BasicAcquireSuite, BasicReleaseSuite,  BasicIsEqual,
                                      BasicAllocateBlock, BasicFreeBlock, BasicReallocateBlock};
}  // namespace

Host::Host(HostOptions options) : options_(std::move(options)) {
    previous_ = gCurrent;
    gCurrent = this;
    memory_ = std::make_unique<MemoryManager>(counters_);
    suites_ = std::make_unique<SuiteServer>(*this);
    preferences_ = std::make_unique<Preferences>(options_.preferencesFile, options_.warn);
    preferences_->load(preferencesProblem_);  // an unreadable store starts empty
    registry_ = std::make_unique<Registry>(*this);
    dialogs_ = std::make_unique<DialogManager>(*this);
    plugins_ = std::make_unique<PluginManager>(*this);
    registerDocumentSuites(*suites_);
    registerRegistrationSuites(*suites_);
    registerDialogSuites(*suites_);
    registerEmptySuites(*suites_);
    setDocument(std::make_unique<Document>());
}

Host::~Host() {
    // Modules go first (they may still call the host while shutting down).
    plugins_.reset();
    dialogs_.reset();
    registry_.reset();
    document_.reset();
    if (gCurrent == this) gCurrent = previous_;
}

Host& Host::current() {
    if (!gCurrent) throw std::logic_error("no host");
    return *gCurrent;
}

Host* Host::currentOrNull() { return gCurrent; }

void Host::setDocument(std::unique_ptr<Document> document) {
    document_ = std::move(document);
    if (document_) document_->maxArt = std::min(options_.maxArt, Document::kMaxArt);
}

std::unique_ptr<Document> Host::takeDocument() { return std::move(document_); }

const BasicServices* Host::basicServices() const { return &kBasicServices; }

void Host::failSuiteCall(std::string function, int64_t nthCall, ErrorCode code) {
    fault_ = nthCall > 0 ? SuiteFault{std::move(function), nthCall, code} : SuiteFault{};
}

ErrorCode Host::suiteCallFault(const char* function) {
    if (fault_.callsLeft <= 0 || function == nullptr || fault_.function != function) return kNoErr;
    if (--fault_.callsLeft > 0) return kNoErr;
    const ErrorCode code = fault_.code;
    fault_ = SuiteFault{};
    return code;
}

void Host::noteRefusal(const char* function, ErrorCode code) {
    ++refusalCount_;
    HostRefusal refusal{function, code, std::move(refusalCause_)};
    refusalCause_.clear();
    for (NumberedRefusal& r : latestRefusals_)
        if (r.refusal.code == code) {
            r = {std::move(refusal), refusalCount_};
            return;
        }
    latestRefusals_.push_back({std::move(refusal), refusalCount_});
}

const HostRefusal* Host::latestRefusal(ErrorCode code, uint64_t since) const {
    const NumberedRefusal* found = nullptr;
    for (const NumberedRefusal& r : latestRefusals_)
        if (r.number > since && (code == kNoErr || r.refusal.code == code) && (!found || r.number > found->number))
            found = &r;
    return found ? &found->refusal : nullptr;
}

void Host::beginUndoableAction() {
    undoSnapshot_ = document_ ? document_->clone() : nullptr;
    undoDocument_ = document_ ? document_->serial : 0;
}

ErrorCode Host::undoChanges() {
    if (!document_) return kNoDocument;
    if (undoSnapshot_ && document_->serial == undoDocument_) document_->restoreArtwork(*undoSnapshot_);
    return kNoErr;
}

void Host::forgetUndo() {
    undoSnapshot_.reset();
    undoDocument_ = 0;
}

void Host::setUndoText(std::string undoText, std::string redoText) {
    undoText_ = std::move(undoText);
    redoText_ = std::move(redoText);
}

}  // namespace host::runtime

#include <shell/class/live_effect_shell.hpp>

#include <cstring>
#include <vector>

namespace classshell {

ErrorCode RegisterLiveEffectList(const HostMessage* message, const ADMBasicSuite* admBasic,
                                 LiveEffectHandle (&liveEffectHandles)[kMaxLiveEffects], int32_t& liveEffectCount) {
    if (admBasic == nullptr || sLiveEffect == nullptr || sMenu == nullptr) return kSuiteNotFound;
    int16_t n = 0;
    for (int16_t i = 1; i < kMaxFilterEntry; i += 2) {
        char category[kTitleBufferSize] = {};
        char title[kTitleBufferSize] = {};
        if (admBasic->GetIndexString(message->plugin, kFilterTitleListId, i, category, kTitleBufferSize) != kNoErr)
            category[0] = '\0';
        category[kTitleBufferSize - 1] = '\0';
        if (category[0] == '\0') break;
        if (admBasic->GetIndexString(message->plugin, kFilterTitleListId, i + 1, title, kTitleBufferSize) != kNoErr)
            title[0] = '\0';
        title[kTitleBufferSize - 1] = '\0';

        const LiveEffectData data = {message->plugin, title, title, 1, 0,
                                     kEffectInputGroup | kEffectInputPath | kEffectInputCompound, kPostEffect};
        ErrorCode error = sLiveEffect->AddLiveEffect(&data, &liveEffectHandles[n]);
        if (error != kNoErr) return error;
        const LiveEffectMenuData menuData = {category, title, 0};
        MenuItemHandle item = nullptr;
        error = sLiveEffect->AddLiveEffectMenuItem(liveEffectHandles[n], title, &menuData, &item, nullptr);
        if (error != kNoErr) return error;
        error = sMenu->UpdateMenuItemAutomatically(item, 1, 0, 0, 2, 0, 0, 0);
        if (error != kNoErr) return error;
        ++n;
    }
    liveEffectCount = n;
    return kNoErr;
}

}  // namespace classshell

// ---- parameters -------------------------------------------------------------------

namespace {

void ReadField(DictionaryRef dictionary, const EffectParameterField& field, unsigned char* record) {
    const DictKey key = sDictionary->Key(field.key);
    unsigned char* at = record + field.offset;
    switch (field.type) {
        case EffectFieldType::kReal: {
            float value = 0;
            if (sDictionary->GetRealEntry(dictionary, key, &value) == kNoErr) std::memcpy(at, &value, sizeof value);
            break;
        }
        case EffectFieldType::kInteger32: {
            int32_t value = 0;
            if (sDictionary->GetIntegerEntry(dictionary, key, &value) == kNoErr) std::memcpy(at, &value, sizeof value);
            break;
        }
        case EffectFieldType::kInteger16: {
            int32_t value = 0;
            if (sDictionary->GetIntegerEntry(dictionary, key, &value) == kNoErr) {
                const auto narrow = static_cast<int16_t>(value);
                std::memcpy(at, &narrow, sizeof narrow);
            }
            break;
        }
        case EffectFieldType::kIntegerFromFloat: {
            int32_t value = 0;
            if (sDictionary->GetIntegerEntry(dictionary, key, &value) == kNoErr) {
                const auto real = static_cast<float>(value);
                std::memcpy(at, &real, sizeof real);
            }
            break;
        }
    }
}

void WriteField(DictionaryRef dictionary, const EffectParameterField& field, const unsigned char* record) {
    const DictKey key = sDictionary->Key(field.key);
    const unsigned char* at = record + field.offset;
    switch (field.type) {
        case EffectFieldType::kReal: {
            float value;
            std::memcpy(&value, at, sizeof value);
            sDictionary->SetRealEntry(dictionary, key, value);
            break;
        }
        case EffectFieldType::kInteger32: {
            int32_t value;
            std::memcpy(&value, at, sizeof value);
            sDictionary->SetIntegerEntry(dictionary, key, value);
            break;
        }
        case EffectFieldType::kInteger16: {
            int16_t value;
            std::memcpy(&value, at, sizeof value);
            sDictionary->SetIntegerEntry(dictionary, key, value);
            break;
        }
        case EffectFieldType::kIntegerFromFloat: {
            float value;
            std::memcpy(&value, at, sizeof value);
            // The integer part; values beyond the 32-bit range are clamped.
            int32_t whole = 0;
            if (value >= 2147483647.0f)
                whole = 2147483647;
            else if (value <= -2147483648.0f)
                whole = -2147483647 - 1;
            else if (value == value)
                whole = static_cast<int32_t>(value);
            sDictionary->SetIntegerEntry(dictionary, key, whole);
            break;
        }
    }
}

std::size_t FieldWidth(EffectFieldType type) { return type == EffectFieldType::kInteger16 ? 2 : 4; }

bool FieldFits(const EffectParameterField& field, uint16_t recordSize) {
    return field.key != nullptr && field.offset + FieldWidth(field.type) <= recordSize;
}

bool SpecIsSound(const EffectParameterSpec& spec) {
    if (spec.defaults == nullptr || spec.fields.empty() || !FieldFits(spec.effects, spec.recordSize)) return false;
    for (const EffectParameterField& field : spec.fields)
        if (!FieldFits(field, spec.recordSize)) return false;
    return true;
}

}  // namespace

bool ReadEffectParameters(DictionaryRef dictionary, const EffectParameterSpec& spec, void* record, uint8_t usesMask) {
    if (record == nullptr || !SpecIsSound(spec)) return false;
    auto* bytes = static_cast<unsigned char*>(record);
    std::memcpy(bytes, spec.defaults, spec.recordSize);
    if (dictionary == nullptr || sDictionary == nullptr) return false;
    if (!sDictionary->IsKnown(dictionary, sDictionary->Key(spec.fields.front().key))) return false;
    for (const EffectParameterField& field : spec.fields)
        if ((field.uses & usesMask) != 0) ReadField(dictionary, field, bytes);
    ReadField(dictionary, spec.effects, bytes);
    return true;
}

ErrorCode EditEffectParameters(LiveEffectEditMessage* message, const EffectParameterSpec& spec, void* record) {
    if (message == nullptr || record == nullptr || !SpecIsSound(spec)) return kBadParameter;
    if (sADMDialog == nullptr || sLiveEffect == nullptr) return kSuiteNotFound;
    const DictionaryRef dictionary = message->parameters;
    ReadEffectParameters(dictionary, spec, record, kEffectReadForEdit);

    auto* bytes = static_cast<unsigned char*>(record);
    const std::vector<unsigned char> saved(bytes, bytes + spec.recordSize);
    const int32_t item =
        sADMDialog->Modal(message->d.plugin, spec.dialogName, spec.dialogId, kDialogModal, spec.initDialog, record, 0);
    if (item != kDialogOK) {
        std::memcpy(bytes, saved.data(), saved.size());
        return kCancelled;
    }
    if (spec.afterOk != nullptr) {
        const ErrorCode error = spec.afterOk(message, record);
        if (error != kNoErr) return error;
    }
    if (dictionary == nullptr || sDictionary == nullptr) return kNoErr;
    for (const EffectParameterField& field : spec.fields)
        if ((field.uses & kEffectWrite) != 0) WriteField(dictionary, field, bytes);
    sLiveEffect->UpdateParameters(message->context);
    WriteField(dictionary, spec.effects, bytes);
    sLiveEffect->UpdateParameters(message->context);
    return kNoErr;
}

// ---- runs --------------------------------------------------------------------------

ErrorCode WalkEffectPaths(ArtHandle input, ErrorCode (*visit)(ArtHandle path, void* context), void* context) {
    if (visit == nullptr) return kBadParameter;
    if (sArt == nullptr) return kSuiteNotFound;
    if (input == nullptr) return kNoErr;
    int16_t type = kUnknownArt;
    ErrorCode error = sArt->GetArtType(input, &type);
    if (error != kNoErr) return error;
    if (type == kPathArt) return visit(input, context);
    if (type != kGroupArt) return kNoErr;

    // Depth first; resume[] holds, for each group entered, its next sibling.
    std::vector<ArtHandle> resume;
    ArtHandle current = nullptr;
    error = sArt->GetArtFirstChild(input, &current);
    if (error != kNoErr) return error;
    for (;;) {
        if (current == nullptr) {
            if (resume.empty()) return kNoErr;
            current = resume.back();
            resume.pop_back();
            continue;
        }
        ArtHandle next = nullptr;
        error = sArt->GetArtSibling(current, &next);
        if (error != kNoErr) return error;
        error = sArt->GetArtType(current, &type);
        if (error != kNoErr) return error;
        if (type == kGroupArt) {
            ArtHandle child = nullptr;
            error = sArt->GetArtFirstChild(current, &child);
            if (error != kNoErr) return error;
            resume.push_back(next);
            current = child;
            continue;
        }
        if (type == kPathArt) {
            error = visit(current, context);
            if (error != kNoErr) return error;
        }
        current = next;
    }
}

ErrorCode CheckEffectCancelled() {
    if (sUser != nullptr && sUser->Cancel != nullptr && sUser->Cancel() != 0) return kCancelled;
    return kNoErr;
}

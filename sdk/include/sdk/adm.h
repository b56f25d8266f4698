/*
 * Dialog manager suites. Dialogs are built from the module's dialog
 * resources; items are addressed by their resource item id. Procedures
 * the module hooks are called as a person's actions would call them.
 */
#ifndef SDK_ADM_H
#define SDK_ADM_H

#include <sdk/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DialogOpaque* DialogRef;
typedef struct ItemOpaque* ItemRef;
typedef struct ListOpaque* ListRef;
typedef struct EntryOpaque* EntryRef;
typedef struct NotifierOpaqueADM* NotifierRef;
typedef struct IconOpaque* IconRef;
typedef struct TrackerOpaque* TrackerRef;

typedef ErrorCode (*DialogInitProc)(DialogRef dialog);
typedef void (*DialogDestroyProc)(DialogRef dialog);
typedef void (*DialogNotifyProc)(DialogRef dialog, NotifierRef notifier);
typedef void (*ItemNotifyProc)(ItemRef item, NotifierRef notifier);
typedef int32_t (*ItemTrackProc)(ItemRef item, TrackerRef tracker);

enum { kDialogModal = 0, kDialogAlert = 1, kDialogFloating = 2, kDialogTabbedFloating = 3 };

/* Item kinds of the dialog resources. */
enum {
    kItemButton = 1,
    kItemStaticText = 2,
    kItemEditText = 3,
    kItemNumericEdit = 4,
    kItemCheckBox = 5,
    kItemRadioButton = 6,
    kItemPopupList = 7,
    kItemListBox = 8,
    kItemGroupBox = 9,
    kItemIconFrame = 10,
    kItemMenuButton = 11
};

/* Units a numeric field shows; values are held in points or degrees. */
enum { kUnitsNone = 0, kUnitsPoints = 1, kUnitsMillimetres = 2, kUnitsDegrees = 3, kUnitsPercent = 4 };

/* Item ids with a fixed role. */
enum { kDialogOK = 1, kDialogCancel = 2, kDialogMenuButton = -5 };

#define kNotifierUserChanged "ADM User Changed Notifier"
#define kNotifierBoundsChanged "ADM Bounds Changed Notifier"

/* ---- "ADM Basic Suite" 2/10 --------------------------------------------- */

typedef struct ADMBasicSuite {
    void (*ErrorAlert)(const char* text);
    void (*MessageAlert)(const char* text);
    int32_t (*QuestionAlert)(const char* text); /* 1 yes, 0 no */
    /* Entry index of string list id, at most size-1 bytes; kNotFound when missing. */
    ErrorCode (*GetIndexString)(PluginRef plugin, int32_t listId, int32_t index, char* text, int32_t size);
    void (*AboutBox)(PluginRef plugin, const char* title, const char* text);
    ErrorCode (*GetPaletteLayoutBounds)(FloatRect* bounds);
    void (*Beep)(void);
} ADMBasicSuite;

/* ---- "ADM Dialog Suite" 10 ----------------------------------------------- */

typedef struct ADMDialogSuite {
    /* Runs a modal dialog and answers the id of the item that ended it. */
    int32_t (*Modal)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                     void* userData, int32_t options);
    DialogRef (*Create)(PluginRef plugin, const char* name, int32_t dialogId, int32_t style, DialogInitProc init,
                        void* userData, int32_t options);
    void (*Destroy)(DialogRef dialog);
    ItemRef (*GetItem)(DialogRef dialog, int32_t itemId); /* null when the dialog has no such item */
    void* (*GetUserData)(DialogRef dialog);
    void (*SetUserData)(DialogRef dialog, void* userData);
    PluginRef (*GetPluginRef)(DialogRef dialog);
    const char* (*GetDialogName)(DialogRef dialog);
    int32_t (*GetID)(DialogRef dialog);
    void (*Show)(DialogRef dialog, int32_t show);
    int32_t (*IsVisible)(DialogRef dialog);
    void (*EndModal)(DialogRef dialog, int32_t itemId, int32_t cancelling);
    void (*SetNotifyProc)(DialogRef dialog, DialogNotifyProc proc);
    void (*SetDestroyProc)(DialogRef dialog, DialogDestroyProc proc);
    void (*GetBoundsRect)(DialogRef dialog, FloatRect* bounds); /* screen units, top < bottom */
    void (*SetBoundsRect)(DialogRef dialog, const FloatRect* bounds);
    void (*SetText)(DialogRef dialog, const char* text);
    void (*GetText)(DialogRef dialog, char* text, int32_t size);
    void (*SetDefaultItemID)(DialogRef dialog, int32_t itemId);
    void (*SetCancelItemID)(DialogRef dialog, int32_t itemId);
} ADMDialogSuite;

/* ---- "ADM Item Suite" 7 --------------------------------------------------- */

typedef struct ADMItemSuite {
    DialogRef (*GetDialog)(ItemRef item);
    int32_t (*GetID)(ItemRef item);
    int32_t (*GetKind)(ItemRef item);
    void (*SetNotifyProc)(ItemRef item, ItemNotifyProc proc);
    ItemNotifyProc (*GetNotifyProc)(ItemRef item);
    void (*DefaultNotify)(ItemRef item, NotifierRef notifier); /* OK and Cancel end a modal dialog */
    void (*SetTrackProc)(ItemRef item, ItemTrackProc proc);
    int32_t (*DefaultTrack)(ItemRef item, TrackerRef tracker);
    void (*SetText)(ItemRef item, const char* text);
    void (*GetText)(ItemRef item, char* text, int32_t size);
    int32_t (*GetTextLength)(ItemRef item);
    void (*SetIntValue)(ItemRef item, int32_t value);
    int32_t (*GetIntValue)(ItemRef item);
    void (*SetFloatValue)(ItemRef item, float value); /* in points for length fields */
    float (*GetFloatValue)(ItemRef item);
    void (*SetBooleanValue)(ItemRef item, int32_t value);
    int32_t (*GetBooleanValue)(ItemRef item);
    void (*Enable)(ItemRef item, int32_t enable);
    int32_t (*IsEnabled)(ItemRef item);
    void (*Show)(ItemRef item, int32_t show);
    int32_t (*IsVisible)(ItemRef item);
    void (*Activate)(ItemRef item, int32_t active);
    int32_t (*IsActive)(ItemRef item);
    void (*SelectAll)(ItemRef item);
    void (*SetUnits)(ItemRef item, int32_t units);
    int32_t (*GetUnits)(ItemRef item);
    void (*SetPrecision)(ItemRef item, int32_t decimals);
    void (*SetMinFloatValue)(ItemRef item, float value);
    void (*SetMaxFloatValue)(ItemRef item, float value);
    ListRef (*GetList)(ItemRef item); /* popups, list boxes and menu buttons */
    void (*SetUserData)(ItemRef item, void* data);
    void* (*GetUserData)(ItemRef item);
    void (*SetPictureID)(ItemRef item, int32_t iconId);
} ADMItemSuite;

/* ---- "ADM List Suite" 1 and "ADM Entry Suite" 2 ---------------------------- */

typedef struct ADMListSuite {
    void (*SetMenuID)(ListRef list, int32_t menuId); /* loads the entries of a menu resource */
    int32_t (*GetMenuID)(ListRef list);
    int32_t (*NumberOfEntries)(ListRef list);
    EntryRef (*GetEntry)(ListRef list, int32_t entryId); /* by number */
    EntryRef (*IndexEntry)(ListRef list, int32_t index);
    EntryRef (*GetActiveEntry)(ListRef list); /* null when none is active */
    EntryRef (*InsertEntry)(ListRef list, int32_t index);
    void (*RemoveEntry)(ListRef list, int32_t index);
    ItemRef (*GetItem)(ListRef list);
} ADMListSuite;

typedef struct ADMEntrySuite {
    int32_t (*GetID)(EntryRef entry);
    void (*SetID)(EntryRef entry, int32_t entryId);
    int32_t (*GetIndex)(EntryRef entry);
    void (*Select)(EntryRef entry, int32_t select); /* selecting makes it the active entry */
    int32_t (*IsSelected)(EntryRef entry);
    void (*Activate)(EntryRef entry, int32_t active);
    int32_t (*IsActive)(EntryRef entry);
    void (*SetText)(EntryRef entry, const char* text);
    void (*GetText)(EntryRef entry, char* text, int32_t size);
    ListRef (*GetList)(EntryRef entry);
    void (*Enable)(EntryRef entry, int32_t enable);
    /* The check mark of a menu entry (fly-out menus). */
    void (*Check)(EntryRef entry, int32_t check);
    int32_t (*IsChecked)(EntryRef entry);
} ADMEntrySuite;

/* ---- "ADM Notifier Suite" 2 -------------------------------------------------- */

typedef struct ADMNotifierSuite {
    ItemRef (*GetItem)(NotifierRef notifier);
    DialogRef (*GetDialog)(NotifierRef notifier);
    int32_t (*IsNotifierType)(NotifierRef notifier, const char* type);
    void (*GetNotifierType)(NotifierRef notifier, char* type, int32_t size);
} ADMNotifierSuite;

/* ---- "ADM Icon Suite" 1/2 ---------------------------------------------------- */

/* Kinds of icon resources as GetType answers them. */
enum { kIconTypeIcon = 1, kIconTypeIconGroup = 2, kIconTypeCursor = 3, kIconTypeUnknown = 7 };

typedef struct ADMIconSuite {
    /* The plug-in's icon resource iconId. Icons, icon groups and cursors
     * have separate ids: the icon of that id is taken, else the icon group,
     * else the cursor; null when the plug-in has none of them. */
    IconRef (*GetFromResource)(PluginRef plugin, int32_t iconId, int32_t iconIndex);
    void (*Destroy)(IconRef icon);
    int32_t (*GetWidth)(IconRef icon);
    int32_t (*GetHeight)(IconRef icon);
    /* The kind of the icon's resource (kIconType...); kIconTypeUnknown for a
     * null, foreign or destroyed icon. */
    int32_t (*GetType)(IconRef icon);
} ADMIconSuite;

/* ---- "ADM Tracker Suite" 2 --------------------------------------------------- */

enum { kTrackMouseDown = 1, kTrackMouseDrag = 2, kTrackMouseUp = 3 };

typedef struct ADMTrackerSuite {
    void (*GetPoint)(TrackerRef tracker, FloatPoint* point);
    int32_t (*GetAction)(TrackerRef tracker);
    int32_t (*GetModifiers)(TrackerRef tracker);
    void (*Abort)(TrackerRef tracker);
} ADMTrackerSuite;

/* ---- "ADM Dialog Group Suite" 1 ---------------------------------------------- */

typedef struct ADMDialogGroupSuite {
    ErrorCode (*GetDialogGroupInfo)(DialogRef dialog, const char** groupName, int32_t* positionCode);
    ErrorCode (*SetDialogGroupInfo)(DialogRef dialog, const char* groupName, int32_t positionCode);
} ADMDialogGroupSuite;

#ifdef __cplusplus
}
#endif
#endif

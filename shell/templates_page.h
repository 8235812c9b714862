// The templates page: the filtered list, the editor's draft and its commands.
// UI thread only.
#pragma once

#include <windows.h>

#include <cstddef>

namespace quillmar {

void refreshTemplateList();
void selectCurrentInList();
void loadEditor();
void refreshEditorOptions();
bool saveTemplate();
// The unsaved-changes question; true when the caller may go on.
bool confirmLeaveTemplate();
// The comparison of that question, without asking.
bool templateHasUnsavedEdits();
// Start-up: the first listed template becomes current.
void selectFirstListedTemplate();

// Commands of the page.
void onTemplateListSelection();
void newTemplate();
void deleteCurrentTemplate();
void addPictureToDraft();
void toggleDraftQr();
void showPictureMenu();
void showHotkeyMenu();
void insertPlaceholderIntoText();
void previewDraft();

// After an import changed the library: the first template (index 0) becomes
// current, then the list and the editor again.
void afterLibraryImported();

// An owner-drawn line of the template list.
void drawTemplateItem(const DRAWITEMSTRUCT& item);
// The list shows at least one template.
bool templateListHasItems();

}  // namespace quillmar

// The native half of the Java class org.vartok.util.gulvex.Brendova.
//
// Each export forwards to the library operation of the same name: the JNI
// environment and the class reference are ignored, every long is the native
// address of a text (or of an array of text addresses, or of 3 colour bytes)
// that the Java side made itself, every int is passed by value, and the
// result goes back unchanged (a text as its address, 0 for null, 1 for the
// query marker).  Nothing here touches the JVM, so the library needs no JDK
// to build: the JNI types are spelled out with their fixed sizes.
#include "gulvex.h"

#include <cstdint>
#include <cstdlib>

namespace {

using jlong = std::int64_t;  // JNI's jlong: 64 bits on every platform
using jint = std::int32_t;   // JNI's jint: 32 bits on every platform
using JNIEnv = void;
using jclass = void *;

char const *text(jlong address) { return reinterpret_cast<char const *>(static_cast<std::intptr_t>(address)); }
char const *const *texts(jlong address) {
    return reinterpret_cast<char const *const *>(static_cast<std::intptr_t>(address));
}
unsigned char *bytes(jlong address) { return reinterpret_cast<unsigned char *>(static_cast<std::intptr_t>(address)); }
jlong address(void const *pointer) { return static_cast<jlong>(reinterpret_cast<std::intptr_t>(pointer)); }

}  // namespace

#define GULVEX_JNI(result, name) extern "C" GULVEX_API result Java_org_vartok_util_gulvex_Brendova_##name

GULVEX_JNI(jlong, ngulvex_1getGlobalChar)(JNIEnv *, jclass, jlong name) {
    return address(gulvex_getGlobalChar(text(name)));
}

GULVEX_JNI(jint, ngulvex_1getGlobalInt)(JNIEnv *, jclass, jlong name) { return gulvex_getGlobalInt(text(name)); }

GULVEX_JNI(jint, ngulvex_1setGlobalInt)(JNIEnv *, jclass, jlong name, jint value) {
    return gulvex_setGlobalInt(text(name), value);
}

GULVEX_JNI(void, gulvex_1beep)(JNIEnv *, jclass) { gulvex_beep(); }

GULVEX_JNI(jint, ngulvex_1notifyPopup)(JNIEnv *, jclass, jlong title, jlong message, jlong iconType) {
    return gulvex_notifyPopup(text(title), text(message), text(iconType));
}

GULVEX_JNI(jint, ngulvex_1messageBox)
(JNIEnv *, jclass, jlong title, jlong message, jlong dialogType, jlong iconType, jint defaultButton) {
    return gulvex_messageBox(text(title), text(message), text(dialogType), text(iconType), defaultButton);
}

GULVEX_JNI(jlong, ngulvex_1inputBox)(JNIEnv *, jclass, jlong title, jlong message, jlong defaultInput) {
    return address(gulvex_inputBox(text(title), text(message), text(defaultInput)));
}

GULVEX_JNI(jlong, ngulvex_1saveFileDialog)
(JNIEnv *, jclass, jlong title, jlong defaultPath, jint patternCount, jlong patterns, jlong description) {
    return address(
        gulvex_saveFileDialog(text(title), text(defaultPath), patternCount, texts(patterns), text(description)));
}

GULVEX_JNI(jlong, ngulvex_1openFileDialog)
(JNIEnv *, jclass, jlong title, jlong defaultPath, jint patternCount, jlong patterns, jlong description,
 jint allowMultipleSelects) {
    return address(gulvex_openFileDialog(text(title), text(defaultPath), patternCount, texts(patterns),
                                         text(description), allowMultipleSelects));
}

GULVEX_JNI(jlong, ngulvex_1selectFolderDialog)(JNIEnv *, jclass, jlong title, jlong defaultPath) {
    return address(gulvex_selectFolderDialog(text(title), text(defaultPath)));
}

GULVEX_JNI(jlong, ngulvex_1colorChooser)
(JNIEnv *, jclass, jlong title, jlong defaultHexRgb, jlong defaultRgb, jlong resultRgb) {
    return address(gulvex_colorChooser(text(title), text(defaultHexRgb), bytes(defaultRgb), bytes(resultRgb)));
}

GULVEX_JNI(jlong, ngulvex_1openFileDialogList)
(JNIEnv *, jclass, jlong title, jlong defaultPath, jint patternCount, jlong patterns, jlong description,
 jint allowMultipleSelects) {
    return address(gulvex_openFileDialogList(text(title), text(defaultPath), patternCount, texts(patterns),
                                             text(description), allowMultipleSelects));
}

// Frees a list that gulvex_openFileDialogList returned (not the marker).
GULVEX_JNI(void, nfreeList)(JNIEnv *, jclass, jlong list) {
    if (list != 0 && list != address(GULVEX_QUERY_MARKER))
        std::free(reinterpret_cast<void *>(static_cast<std::intptr_t>(list)));
}

// The code of gulvex_lastError; the address of its message is written as 8
// bytes at `message` (when not 0).
GULVEX_JNI(jint, ngulvex_1lastError)(JNIEnv *, jclass, jlong message) {
    char const *why = nullptr;
    int const code = gulvex_lastError(&why);
    if (message != 0) *reinterpret_cast<jlong *>(static_cast<std::intptr_t>(message)) = address(why);
    return code;
}

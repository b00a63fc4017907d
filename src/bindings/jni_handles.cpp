// The native half of the Java class org.vartok.util.gulvex.AsyncDialogs:
// the dialogs that do not block.  As in jni.cpp, every long is the native
// address of a text, an array of text addresses, 3 colour bytes or a
// handle, and nothing here touches the JVM.  The answer of a handle is read
// one part at a time: gulvex_handleTake gives the same answer each time.
#include "gulvex.h"

#include <cstdint>

namespace {

using jlong = std::int64_t;
using jint = std::int32_t;
using JNIEnv = void;
using jclass = void *;

char const *text(jlong address) { return reinterpret_cast<char const *>(static_cast<std::intptr_t>(address)); }
char const *const *texts(jlong address) {
    return reinterpret_cast<char const *const *>(static_cast<std::intptr_t>(address));
}
unsigned char *bytes(jlong address) { return reinterpret_cast<unsigned char *>(static_cast<std::intptr_t>(address)); }
gulvex_handle *handle(jlong address) { return reinterpret_cast<gulvex_handle *>(static_cast<std::intptr_t>(address)); }
jlong address(void const *pointer) { return static_cast<jlong>(reinterpret_cast<std::intptr_t>(pointer)); }

}  // namespace

#define GULVEX_ASYNC_JNI(result, name) extern "C" GULVEX_API result Java_org_vartok_util_gulvex_AsyncDialogs_##name

GULVEX_ASYNC_JNI(jlong, nstartMessageBox)
(JNIEnv *, jclass, jlong title, jlong message, jlong dialogType, jlong iconType, jint defaultButton) {
    return address(gulvex_startMessageBox(text(title), text(message), text(dialogType), text(iconType), defaultButton));
}

GULVEX_ASYNC_JNI(jlong, nstartInputBox)(JNIEnv *, jclass, jlong title, jlong message, jlong defaultInput) {
    return address(gulvex_startInputBox(text(title), text(message), text(defaultInput)));
}

GULVEX_ASYNC_JNI(jlong, nstartSaveFileDialog)
(JNIEnv *, jclass, jlong title, jlong defaultPath, jint patternCount, jlong patterns, jlong description) {
    return address(
        gulvex_startSaveFileDialog(text(title), text(defaultPath), patternCount, texts(patterns), text(description)));
}

GULVEX_ASYNC_JNI(jlong, nstartOpenFileDialog)
(JNIEnv *, jclass, jlong title, jlong defaultPath, jint patternCount, jlong patterns, jlong description,
 jint allowMultipleSelects) {
    return address(gulvex_startOpenFileDialog(text(title), text(defaultPath), patternCount, texts(patterns),
                                              text(description), allowMultipleSelects));
}

GULVEX_ASYNC_JNI(jlong, nstartSelectFolderDialog)(JNIEnv *, jclass, jlong title, jlong defaultPath) {
    return address(gulvex_startSelectFolderDialog(text(title), text(defaultPath)));
}

GULVEX_ASYNC_JNI(jlong, nstartColorChooser)(JNIEnv *, jclass, jlong title, jlong defaultHexRgb, jlong defaultRgb) {
    return address(gulvex_startColorChooser(text(title), text(defaultHexRgb), bytes(defaultRgb)));
}

// Waits for the answer; its GULVEX_* code, the colour's bytes into resultRgb
// (3 bytes, or 0) when there are some.
GULVEX_ASYNC_JNI(jint, ntake)(JNIEnv *, jclass, jlong h, jlong resultRgb) {
    return gulvex_handleTake(handle(h), nullptr, nullptr, bytes(resultRgb), nullptr);
}

GULVEX_ASYNC_JNI(jint, nbutton)(JNIEnv *, jclass, jlong h) {
    int button = 0;
    gulvex_handleTake(handle(h), &button, nullptr, nullptr, nullptr);
    return button;
}

GULVEX_ASYNC_JNI(jlong, ntext)(JNIEnv *, jclass, jlong h) {
    char const *answer = nullptr;
    gulvex_handleTake(handle(h), nullptr, &answer, nullptr, nullptr);
    return address(answer);
}

GULVEX_ASYNC_JNI(void, ncancel)(JNIEnv *, jclass, jlong h) { gulvex_handleCancel(handle(h)); }

GULVEX_ASYNC_JNI(void, nfree)(JNIEnv *, jclass, jlong h) { gulvex_handleFree(handle(h)); }

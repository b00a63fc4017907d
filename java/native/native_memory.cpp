// Native memory for the Java class org.vartok.util.gulvex.NativeMemory:
// allocate, release, copy bytes in and out, measure a text and store an
// address in an array.  Kept apart from the dialog library so that that one
// exports only its own interface.  The Java side checks sizes and refuses
// null addresses before calling here.
#include <jni.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void *pointer(jlong address) { return reinterpret_cast<void *>(static_cast<std::intptr_t>(address)); }
jlong address(void const *p) { return static_cast<jlong>(reinterpret_cast<std::intptr_t>(p)); }

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_org_vartok_util_gulvex_NativeMemory_nAllocate(JNIEnv *, jclass, jlong size) {
    return address(std::calloc(1, static_cast<std::size_t>(size)));
}

JNIEXPORT void JNICALL Java_org_vartok_util_gulvex_NativeMemory_nFree(JNIEnv *, jclass, jlong block) {
    std::free(pointer(block));
}

JNIEXPORT void JNICALL Java_org_vartok_util_gulvex_NativeMemory_nPut(JNIEnv *env, jclass, jlong target,
                                                                     jbyteArray bytes) {
    env->GetByteArrayRegion(bytes, 0, env->GetArrayLength(bytes), static_cast<jbyte *>(pointer(target)));
}

JNIEXPORT jbyteArray JNICALL Java_org_vartok_util_gulvex_NativeMemory_nGet(JNIEnv *env, jclass, jlong source,
                                                                           jint length) {
    jbyteArray const bytes = env->NewByteArray(length);
    if (bytes) env->SetByteArrayRegion(bytes, 0, length, static_cast<jbyte const *>(pointer(source)));
    return bytes;  // null with an OutOfMemoryError pending when the array could not be made
}

JNIEXPORT jlong JNICALL Java_org_vartok_util_gulvex_NativeMemory_nLength(JNIEnv *, jclass, jlong text) {
    return static_cast<jlong>(std::strlen(static_cast<char const *>(pointer(text))));
}

JNIEXPORT jint JNICALL Java_org_vartok_util_gulvex_NativeMemory_nAddressSize(JNIEnv *, jclass) {
    return static_cast<jint>(sizeof(void *));
}

JNIEXPORT void JNICALL Java_org_vartok_util_gulvex_NativeMemory_nPutAddress(JNIEnv *, jclass, jlong array,
                                                                            jint index, jlong value) {
    static_cast<void **>(pointer(array))[index] = pointer(value);
}

}  // extern "C"

package org.vartok.util.gulvex;

import java.nio.charset.StandardCharsets;
import java.util.ArrayDeque;

/**
 * Native memory for the arguments of {@link Brendova}: zero-terminated texts, arrays of text addresses and byte
 * arrays, all released together by {@link #close()}. Use one per call (or per group of calls) in a
 * try-with-resources block. The dialogs' answers live in the library, not here: they stay readable after
 * {@link #close()} and are never released by the caller.
 *
 * <p>The memory is handled by the small JNI library {@code vartok_gulvex_java} (from the path in the system
 * property {@code org.vartok.util.gulvex.memoryLibrary} when set, else from the installation this jar was built for,
 * else by name from {@code java.library.path}), so that the dialog library itself
 * exports nothing but its own interface. An instance is not thread-safe.
 */
public final class NativeMemory implements AutoCloseable {
    static {
        Libraries.load("org.vartok.util.gulvex.memoryLibrary", "vartok_gulvex_java");
    }

    private final ArrayDeque<Long> blocks = new ArrayDeque<>();
    private boolean closed;

    /**
     * A zero-terminated native copy of {@code s} in UTF-8, or 0 for null.
     *
     * @throws IllegalArgumentException when {@code s} holds a NUL character, which would cut the text short
     */
    public long text(String s) {
        if (s == null) return 0;
        if (s.indexOf('\0') >= 0) throw new IllegalArgumentException("a native text cannot hold NUL");
        byte[] bytes = s.getBytes(StandardCharsets.UTF_8);
        long address = allocate(bytes.length + 1);  // zeroed: the terminator is already there
        nPut(address, bytes);
        return address;
    }

    /** A native array of the addresses of native copies of {@code strings} (0 for a null entry), or 0 for null. */
    public long texts(String... strings) {
        if (strings == null) return 0;
        long array = allocate(Math.max(1, strings.length) * (long) nAddressSize());
        for (int i = 0; i < strings.length; ++i) nPutAddress(array, i, text(strings[i]));
        return array;
    }

    /** A native copy of {@code values} (for example the 3 bytes of a colour). */
    public long bytes(byte... values) {
        long address = allocate(Math.max(1, values.length));
        nPut(address, values);
        return address;
    }

    /** {@code size} zeroed native bytes, released by {@link #close()}. */
    public long allocate(long size) {
        if (closed) throw new IllegalStateException("closed");
        if (size < 0) throw new IllegalArgumentException("negative size");
        long address = nAllocate(Math.max(1, size));
        if (address == 0) throw new OutOfMemoryError("native memory");
        blocks.push(address);
        return address;
    }

    /** {@code length} bytes read from {@code address}. */
    public static byte[] read(long address, int length) {
        if (address == 0 || Brendova.isQueryMarker(address)) throw new IllegalArgumentException("not an address");
        if (length < 0) throw new IllegalArgumentException("negative length");
        return nGet(address, length);
    }

    /** The length in bytes of the zero-terminated text at {@code address}. */
    public static int length(long address) {
        if (address == 0 || Brendova.isQueryMarker(address)) throw new IllegalArgumentException("not an address");
        long length = nLength(address);
        if (length > Integer.MAX_VALUE - 8) throw new IllegalArgumentException("text too long for Java");
        return (int) length;
    }

    /** Releases every block this instance allocated. */
    @Override
    public void close() {
        while (!blocks.isEmpty()) nFree(blocks.pop());
        closed = true;
    }

    private static native long nAllocate(long size);

    private static native void nFree(long address);

    private static native void nPut(long address, byte[] bytes);

    private static native byte[] nGet(long address, int length);

    private static native long nLength(long address);

    private static native int nAddressSize();

    private static native void nPutAddress(long array, int index, long value);
}

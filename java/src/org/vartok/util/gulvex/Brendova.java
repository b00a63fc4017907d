package org.vartok.util.gulvex;

import java.nio.charset.StandardCharsets;

/**
 * The dialogs of the native library {@code vartok_gulvex} for Java.
 *
 * <p>Every native method forwards to the library operation of the same name
 * (without the leading {@code n}). Texts are passed as native addresses of
 * zero-terminated byte strings, 0 standing for null; {@link NativeMemory}
 * makes them from Java strings and releases them. A text result is the
 * address of a text owned by the library, valid until the next call of the
 * same dialog, or 0 for no answer; read it with {@link #text(long)} before
 * calling that dialog again. A call whose title is {@code "gulvex_query"}
 * shows nothing and leaves the backend word in {@code gulvex_response}; a
 * text dialog then returns {@link #QUERY_MARKER} (or 0), which is not a
 * text.
 *
 * <p>The library is loaded from the path in the system property
 * {@code org.vartok.util.gulvex.library} when it is set, else from the
 * installation this jar was built for, else by its name from
 * {@code java.library.path}. {@link Dialogs} offers the same operations with
 * Java types and handles the native memory itself. Calls block until the dialog is closed and
 * must not overlap: the library takes no lock.
 */
public final class Brendova {
    /** The address a text dialog returns in query mode: a marker, never a text. */
    public static final long QUERY_MARKER = 1L;

    static {
        Libraries.load("org.vartok.util.gulvex.library", "vartok_gulvex");
    }

    private Brendova() {}

    /** Address of the text setting named {@code name} ("gulvex_version", "gulvex_needs", "gulvex_response"), or 0. */
    public static native long ngulvex_getGlobalChar(long name);

    /** Value of the int setting named {@code name}, or -1 for an unknown name. */
    public static native int ngulvex_getGlobalInt(long name);

    /** Stores {@code value} in the named int setting and returns it; -1 (nothing stored) for an unknown name. */
    public static native int ngulvex_setGlobalInt(long name, int value);

    /** Sounds one short beep. */
    public static native void gulvex_beep();

    /** Shows a notification; icon type "info", "warning" or "error". Returns 1 when it could be shown. */
    public static native int ngulvex_notifyPopup(long title, long message, long iconType);

    /**
     * Shows a message box: dialog type "ok", "okcancel", "yesno", "yesnocancel"; icon type "info", "warning",
     * "error", "question"; default button 0 Cancel/No, 1 Ok/Yes, 2 No of "yesnocancel". Returns 1 for Ok/Yes, 2
     * for No of "yesnocancel", 0 otherwise.
     */
    public static native int ngulvex_messageBox(long title, long message, long dialogType, long iconType,
                                                int defaultButton);

    /** Asks for a line of text, or a password when {@code defaultInput} is 0. Returns the answer's address or 0. */
    public static native long ngulvex_inputBox(long title, long message, long defaultInput);

    /** Asks for a file to save to; {@code patterns} is the address of an array of text addresses. */
    public static native long ngulvex_saveFileDialog(long title, long defaultPath, int patternCount, long patterns,
                                                     long description);

    /** Asks for an existing file, or several joined by "|" when {@code allowMultipleSelects} is nonzero. */
    public static native long ngulvex_openFileDialog(long title, long defaultPath, int patternCount, long patterns,
                                                     long description, int allowMultipleSelects);

    /**
     * Asks for an existing file, or several: the names unjoined, each ended by a NUL and the list by one more,
     * at an address that {@link #nfreeList(long)} releases; 0 for no answer.
     */
    public static native long ngulvex_openFileDialogList(long title, long defaultPath, int patternCount,
                                                         long patterns, long description, int allowMultipleSelects);

    /** Releases a list from {@link #ngulvex_openFileDialogList}; 0 and the query marker are left alone. */
    public static native void nfreeList(long list);

    /**
     * What the last dialog call of this thread came to: 0 an answer, 1 cancelled, 2 no backend, 3 the program
     * failed, 4 the answer could not be carried, 5 a text was refused. The address of the reason's text is written
     * as 8 bytes at {@code message} (when not 0).
     */
    public static native int ngulvex_lastError(long message);

    /** Asks for an existing folder. */
    public static native long ngulvex_selectFolderDialog(long title, long defaultPath);

    /**
     * Lets the user pick a colour, starting from {@code defaultHexRgb} ("#rrggbb") or else from the 3 bytes at
     * {@code defaultRgb}; the 3 bytes at {@code resultRgb} (0: none) receive the answer. Returns the address of
     * "#rrggbb", or 0.
     */
    public static native long ngulvex_colorChooser(long title, long defaultHexRgb, long defaultRgb, long resultRgb);

    /** True for the query marker that a text dialog returns in query mode. */
    public static boolean isQueryMarker(long address) {
        return address == QUERY_MARKER;
    }

    /**
     * The text at {@code address} as a string (its bytes read as UTF-8), or null for 0.
     *
     * @throws IllegalArgumentException for the query marker, which is not a text
     */
    public static String text(long address) {
        if (address == 0) return null;
        if (isQueryMarker(address)) throw new IllegalArgumentException("the query marker is not a text");
        return new String(NativeMemory.read(address, NativeMemory.length(address)), StandardCharsets.UTF_8);
    }
}

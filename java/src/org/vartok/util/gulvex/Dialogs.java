package org.vartok.util.gulvex;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import java.util.Objects;
import java.util.Optional;

/**
 * The library's dialogs with Java types: strings, paths, {@link Optional} for an answer that may be missing. Native
 * memory is made and released inside each call, and the answer is copied into Java before the call returns.
 *
 * <pre>{@code
 * Optional<String> name = Dialogs.input("Login", "User name:", "");
 * if (Dialogs.message("Backup", "Start now?", Dialogs.Buttons.YES_NO, Dialogs.Icon.QUESTION,
 *                     Dialogs.Answer.YES) == Dialogs.Answer.YES) { ... }
 * List<Path> pictures = Dialogs.openFiles("Pictures", Path.of("/home/ada/Pictures"), List.of("*.png"), "PNG");
 * }</pre>
 *
 * <p>A Cancel or a closed window is an empty {@code Optional} or list, or {@link Answer#CANCEL}. A dialog that
 * gives no answer for another reason (no usable program, a program that failed, an answer that cannot be carried)
 * throws a {@link DialogException} saying why. Every call blocks until the dialog is closed; calls from several threads are run one after
 * the other, since the library itself takes no lock. With the title {@code "gulvex_query"} a dialog shows nothing,
 * answers empty and leaves the backend it would use in {@link #response()}.
 *
 * <p>The native libraries are found as described in {@link Brendova} and {@link NativeMemory}: the path in a system
 * property, else the installation this jar was built for, else {@code java.library.path}.
 */
public final class Dialogs {
    private static final Object LOCK = new Object();

    // Every text is escaped for the program that shows it, so the library's quote guard is turned off: a title
    // such as "Can't" is shown as written.
    static {
        try (NativeMemory m = new NativeMemory()) {
            Brendova.ngulvex_setGlobalInt(m.text("gulvex_exactTexts"), 1);
        }
    }

    private Dialogs() {}

    /** The buttons of a message box. */
    public enum Buttons {
        OK("ok"), OK_CANCEL("okcancel"), YES_NO("yesno"), YES_NO_CANCEL("yesnocancel");

        final String word;

        Buttons(String word) {
            this.word = word;
        }
    }

    /** The icon of a message box or notification ({@code QUESTION} is for message boxes only). */
    public enum Icon {
        INFO, WARNING, ERROR, QUESTION;

        String word() {
            return name().toLowerCase(Locale.ROOT);
        }
    }

    /** The button a message box was closed with; {@code CANCEL} also for a closed window or a failure. */
    public enum Answer { OK, YES, NO, CANCEL }

    /** A colour as three bytes. */
    public static final class Rgb {
        public final int red;
        public final int green;
        public final int blue;

        /** @throws IllegalArgumentException when a part is not within 0..255 */
        public Rgb(int red, int green, int blue) {
            for (int v : new int[] {red, green, blue}) {
                if (v < 0 || v > 255) throw new IllegalArgumentException("a colour part must be within 0..255");
            }
            this.red = red;
            this.green = green;
            this.blue = blue;
        }

        /** The colour as "#rrggbb". */
        public String hex() {
            return String.format(Locale.ROOT, "#%02x%02x%02x", red, green, blue);
        }

        @Override
        public boolean equals(Object o) {
            return o instanceof Rgb && ((Rgb) o).red == red && ((Rgb) o).green == green && ((Rgb) o).blue == blue;
        }

        @Override
        public int hashCode() {
            return (red << 16) | (green << 8) | blue;
        }

        @Override
        public String toString() {
            return hex();
        }
    }

    /** Shows an information box with an Ok button. */
    public static void message(String title, String message) {
        message(title, message, Buttons.OK, Icon.INFO, Answer.OK);
    }

    /**
     * Shows a message box and returns the button it was closed with: {@code OK} or {@code YES} (after the
     * buttons' kind), {@code NO}, or {@code CANCEL}. {@code defaultButton} is the button that has the focus.
     */
    public static Answer message(String title, String message, Buttons buttons, Icon icon, Answer defaultButton) {
        Objects.requireNonNull(buttons, "buttons");
        Objects.requireNonNull(icon, "icon");
        Objects.requireNonNull(defaultButton, "defaultButton");
        boolean yes = buttons == Buttons.YES_NO || buttons == Buttons.YES_NO_CANCEL;
        int preset;
        switch (defaultButton) {
            case OK:
            case YES:
                preset = 1;
                break;
            case NO:
                preset = buttons == Buttons.YES_NO_CANCEL ? 2 : 0;
                break;
            default:
                preset = 0;
        }
        int result;
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                result = Brendova.ngulvex_messageBox(m.text(title), m.text(message), m.text(buttons.word),
                                                     m.text(icon.word()), preset);
                if (result == 0) failure(m, title);
            }
        }
        if (result == 1) return yes ? Answer.YES : Answer.OK;
        if (result == 2) return Answer.NO;
        return buttons == Buttons.YES_NO ? Answer.NO : Answer.CANCEL;
    }

    /** Asks for one line of text, starting from {@code defaultText} (not null; "" for none). */
    public static Optional<String> input(String title, String message, String defaultText) {
        Objects.requireNonNull(defaultText, "defaultText (use password() for a hidden entry)");
        return inputBox(title, message, defaultText);
    }

    /** Asks for a password: the typing is hidden. */
    public static Optional<String> password(String title, String message) {
        return inputBox(title, message, null);
    }

    private static Optional<String> inputBox(String title, String message, String defaultText) {
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                return answered(m, title, Brendova.ngulvex_inputBox(m.text(title), m.text(message), m.text(defaultText)));
            }
        }
    }

    /** Asks for a file to save to. */
    public static Optional<Path> save(String title, Path defaultPath) {
        return save(title, defaultPath, List.of(), null);
    }

    /**
     * Asks for a file to save to, offering the filter {@code patterns} (such as "*.csv") under
     * {@code description} (null: the patterns themselves).
     */
    public static Optional<Path> save(String title, Path defaultPath, List<String> patterns, String description) {
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                return answered(m, title, Brendova.ngulvex_saveFileDialog(m.text(title), m.text(pathText(defaultPath)),
                                                                   patterns.size(), patternArray(m, patterns),
                                                                   m.text(description)))
                    .map(Path::of);
            }
        }
    }

    /** Asks for one existing file. */
    public static Optional<Path> openFile(String title, Path defaultPath) {
        return openFile(title, defaultPath, List.of(), null);
    }

    /** Asks for one existing file, offering the filter {@code patterns} under {@code description}. */
    public static Optional<Path> openFile(String title, Path defaultPath, List<String> patterns, String description) {
        List<Path> chosen = open(title, defaultPath, patterns, description, false);
        return chosen.isEmpty() ? Optional.empty() : Optional.of(chosen.get(0));
    }

    /** Asks for one or more existing files; empty when none was chosen. */
    public static List<Path> openFiles(String title, Path defaultPath, List<String> patterns, String description) {
        return open(title, defaultPath, patterns, description, true);
    }

    private static List<Path> open(String title, Path defaultPath, List<String> patterns, String description,
                                   boolean multiple) {
        // The names come unjoined, each ended by a NUL, so that any name comes back whole ("|" included); the
        // library checks each one exists.
        List<Path> paths = new ArrayList<>();
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                long list = Brendova.ngulvex_openFileDialogList(m.text(title), m.text(pathText(defaultPath)),
                                                                patterns.size(), patternArray(m, patterns),
                                                                m.text(description), multiple ? 1 : 0);
                if (list == 0) {
                    failure(m, title);
                    return List.of();
                }
                if (Brendova.isQueryMarker(list)) return List.of();
                try {
                    for (long at = list;;) {
                        int length = NativeMemory.length(at);
                        if (length == 0) break;
                        paths.add(Path.of(new String(NativeMemory.read(at, length), StandardCharsets.UTF_8)));
                        at += length + 1;
                    }
                } finally {
                    Brendova.nfreeList(list);
                }
            }
        }
        return Collections.unmodifiableList(paths);
    }

    /** Asks for an existing folder. */
    public static Optional<Path> selectFolder(String title, Path defaultPath) {
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                return answered(m, title, Brendova.ngulvex_selectFolderDialog(m.text(title),
                                                                       m.text(pathText(defaultPath))))
                    .map(Path::of);
            }
        }
    }

    /** Lets the user pick a colour, starting from {@code initial} (null: black). */
    public static Optional<Rgb> color(String title, Rgb initial) {
        Rgb start = initial == null ? new Rgb(0, 0, 0) : initial;
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                long result = m.allocate(3);
                long hex = Brendova.ngulvex_colorChooser(m.text(title), m.text(start.hex()),
                                                         m.bytes((byte) start.red, (byte) start.green,
                                                                 (byte) start.blue), result);
                if (answered(m, title, hex).isEmpty()) return Optional.empty();
                byte[] rgb = NativeMemory.read(result, 3);
                return Optional.of(new Rgb(rgb[0] & 0xff, rgb[1] & 0xff, rgb[2] & 0xff));
            }
        }
    }

    /** Shows a desktop notification; true when it could be shown. {@code QUESTION} is shown as {@code INFO}. */
    public static boolean notify(String title, String message, Icon icon) {
        Icon shown = icon == null || icon == Icon.QUESTION ? Icon.INFO : icon;
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                return Brendova.ngulvex_notifyPopup(m.text(title), m.text(message), m.text(shown.word())) == 1;
            }
        }
    }

    /**
     * Shows a desktop notification as {@link #notify(String, String, Icon)} does, and throws a
     * {@link DialogException} saying why when it could not be shown (no program can show it here, its program
     * could not start, or the message box shown in its place failed). A message box shown in its place and closed
     * is no failure, and neither is a notification program that started: its status is not read back.
     */
    public static void notifyOrThrow(String title, String message, Icon icon) {
        Icon shown = icon == null || icon == Icon.QUESTION ? Icon.INFO : icon;
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                if (Brendova.ngulvex_notifyPopup(m.text(title), m.text(message), m.text(shown.word())) != 1) {
                    failure(m, title);
                }
            }
        }
    }

    /** Sounds one short beep. */
    public static void beep() {
        synchronized (LOCK) {
            Brendova.gulvex_beep();
        }
    }

    /** The library's version, such as "3.15.1". */
    public static String version() {
        return textSetting("gulvex_version");
    }

    /** The backend word the last query (a dialog with the title "gulvex_query") left. */
    public static String response() {
        return textSetting("gulvex_response");
    }

    private static String textSetting(String name) {
        synchronized (LOCK) {
            try (NativeMemory m = new NativeMemory()) {
                return Brendova.text(Brendova.ngulvex_getGlobalChar(m.text(name)));
            }
        }
    }

    // The answer, or, when none came, the failure (thrown) that is not a Cancel.
    private static Optional<String> answered(NativeMemory m, String title, long address) {
        if (address == 0) failure(m, title);
        return answer(address);
    }

    // Throws the failure of the last call of this thread, unless it was a Cancel (or an answer, such as a No).
    // A query answers empty, whatever it found.
    private static void failure(NativeMemory m, String title) {
        if ("gulvex_query".equals(title)) return;
        DialogException failed = lastFailure(m);
        if (failed != null) throw failed;
    }

    // The failure of the last call of this thread; null for an answer or a Cancel.
    static DialogException lastFailure(NativeMemory m) {
        long slot = m.allocate(8);
        int code = Brendova.ngulvex_lastError(slot);
        if (code <= 1) return null;
        long message = ByteBuffer.wrap(NativeMemory.read(slot, 8)).order(ByteOrder.nativeOrder()).getLong();
        return new DialogException(DialogException.Reason.of(code), Brendova.text(message));
    }

    // A text answer read into Java at once: the library's buffer is reused by the next call. The query marker
    // is no answer.
    private static Optional<String> answer(long address) {
        if (address == 0 || Brendova.isQueryMarker(address)) return Optional.empty();
        return Optional.of(Brendova.text(address));
    }

    // The library takes a default path ending in "/" as a folder to start in.
    private static String pathText(Path path) {
        if (path == null) return null;
        String text = path.toString();
        if (!text.endsWith("/") && Files.isDirectory(path)) text += "/";
        return text;
    }

    private static long patternArray(NativeMemory m, List<String> patterns) {
        if (patterns.isEmpty()) return 0;
        return m.texts(patterns.toArray(new String[0]));
    }
}

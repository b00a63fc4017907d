package org.vartok.util.gulvex;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Objects;
import java.util.Optional;
import java.util.concurrent.CompletableFuture;
import java.util.function.Function;

/**
 * The dialogs of {@link Dialogs} without waiting: each call starts the dialog and returns at once with a
 * {@link CompletableFuture} that completes with the same answer {@code Dialogs} would return, so that an event
 * loop (Swing, JavaFX, a server's) goes on while the dialog is open.  Where {@code Dialogs} throws a
 * {@link DialogException} the future completes exceptionally with it; a Cancel stays an empty answer.
 *
 * <pre>{@code
 * AsyncDialogs.input("Login", "User name:", "")
 *     .thenAccept(name -> System.out.println("Hello, " + name.orElse("stranger")));
 * }</pre>
 *
 * <p>Cancelling the future ({@code cancel(true)} or {@code cancel(false)}) ends the dialog: its program and the
 * programs it started are ended and nothing of its answer stays behind. A dialog waits its turn behind the calls
 * of other threads, and while it is open later calls wait for it. The future completes on a small daemon thread
 * that waits for the answer; dependent stages given without an executor run there.
 */
public final class AsyncDialogs {
    static {
        Libraries.load("org.vartok.util.gulvex.library", "vartok_gulvex");
        // Every text is escaped for the program that shows it: texts are shown as given, as Dialogs shows them.
        try (NativeMemory m = new NativeMemory()) {
            Brendova.ngulvex_setGlobalInt(m.text("gulvex_exactTexts"), 1);
        }
    }

    private AsyncDialogs() {}

    /** {@link Dialogs#message(String, String, Dialogs.Buttons, Dialogs.Icon, Dialogs.Answer)} without waiting. */
    public static CompletableFuture<Dialogs.Answer> message(String title, String message, Dialogs.Buttons buttons,
                                                            Dialogs.Icon icon, Dialogs.Answer defaultButton) {
        Objects.requireNonNull(buttons, "buttons");
        Objects.requireNonNull(icon, "icon");
        Objects.requireNonNull(defaultButton, "defaultButton");
        boolean yes = buttons == Dialogs.Buttons.YES_NO || buttons == Dialogs.Buttons.YES_NO_CANCEL;
        int preset;
        switch (defaultButton) {
            case OK:
            case YES:
                preset = 1;
                break;
            case NO:
                preset = buttons == Dialogs.Buttons.YES_NO_CANCEL ? 2 : 0;
                break;
            default:
                preset = 0;
        }
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartMessageBox(m.text(title), m.text(message), m.text(buttons.word), m.text(icon.word()),
                                      preset);
        }
        return pending(handle, title, h -> {
            ntake(h, 0);
            int result = nbutton(h);
            if (result == 1) return yes ? Dialogs.Answer.YES : Dialogs.Answer.OK;
            if (result == 2) return Dialogs.Answer.NO;
            return buttons == Dialogs.Buttons.YES_NO ? Dialogs.Answer.NO : Dialogs.Answer.CANCEL;
        });
    }

    /** {@link Dialogs#input(String, String, String)} without waiting. */
    public static CompletableFuture<Optional<String>> input(String title, String message, String defaultText) {
        Objects.requireNonNull(defaultText, "defaultText (use password() for a hidden entry)");
        return inputBox(title, message, defaultText);
    }

    /** {@link Dialogs#password(String, String)} without waiting. */
    public static CompletableFuture<Optional<String>> password(String title, String message) {
        return inputBox(title, message, null);
    }

    private static CompletableFuture<Optional<String>> inputBox(String title, String message, String defaultText) {
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartInputBox(m.text(title), m.text(message), m.text(defaultText));
        }
        return pending(handle, title, AsyncDialogs::textAnswer);
    }

    /** {@link Dialogs#save(String, Path, List, String)} without waiting. */
    public static CompletableFuture<Optional<Path>> save(String title, Path defaultPath, List<String> patterns,
                                                         String description) {
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartSaveFileDialog(m.text(title), m.text(pathText(defaultPath)), patterns.size(),
                                          patternArray(m, patterns), m.text(description));
        }
        return pending(handle, title, h -> textAnswer(h).map(Path::of));
    }

    /** {@link Dialogs#openFile(String, Path, List, String)} without waiting. */
    public static CompletableFuture<Optional<Path>> openFile(String title, Path defaultPath, List<String> patterns,
                                                             String description) {
        return open(title, defaultPath, patterns, description, false)
            .thenApply(chosen -> chosen.isEmpty() ? Optional.empty() : Optional.of(chosen.get(0)));
    }

    /** {@link Dialogs#openFiles(String, Path, List, String)} without waiting. */
    public static CompletableFuture<List<Path>> openFiles(String title, Path defaultPath, List<String> patterns,
                                                          String description) {
        return open(title, defaultPath, patterns, description, true);
    }

    private static CompletableFuture<List<Path>> open(String title, Path defaultPath, List<String> patterns,
                                                      String description, boolean multiple) {
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartOpenFileDialog(m.text(title), m.text(pathText(defaultPath)), patterns.size(),
                                          patternArray(m, patterns), m.text(description), multiple ? 1 : 0);
        }
        return pending(handle, title, h -> {
            Optional<String> joined = textAnswer(h);
            if (joined.isEmpty() || joined.get().isEmpty()) return List.<Path>of();
            if (!multiple) return List.of(Path.of(joined.get()));
            List<Path> paths = new ArrayList<>();
            for (String p : joined.get().split("\\|")) {
                if (!p.isEmpty()) paths.add(Path.of(p));
            }
            return Collections.unmodifiableList(paths);
        });
    }

    /** {@link Dialogs#selectFolder(String, Path)} without waiting. */
    public static CompletableFuture<Optional<Path>> selectFolder(String title, Path defaultPath) {
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartSelectFolderDialog(m.text(title), m.text(pathText(defaultPath)));
        }
        return pending(handle, title, h -> textAnswer(h).map(Path::of));
    }

    /** {@link Dialogs#color(String, Dialogs.Rgb)} without waiting. */
    public static CompletableFuture<Optional<Dialogs.Rgb>> color(String title, Dialogs.Rgb initial) {
        Dialogs.Rgb start = initial == null ? new Dialogs.Rgb(0, 0, 0) : initial;
        long handle;
        try (NativeMemory m = new NativeMemory()) {
            handle = nstartColorChooser(m.text(title), m.text(start.hex()),
                                        m.bytes((byte) start.red, (byte) start.green, (byte) start.blue));
        }
        return pending(handle, title, h -> {
            try (NativeMemory m = new NativeMemory()) {
                long rgb = m.allocate(3);
                ntake(h, rgb);
                if (textAnswer(h).isEmpty()) return Optional.empty();
                byte[] b = NativeMemory.read(rgb, 3);
                return Optional.of(new Dialogs.Rgb(b[0] & 0xff, b[1] & 0xff, b[2] & 0xff));
            }
        });
    }

    // The future of a started dialog: a daemon thread waits for the answer, reads it into Java, frees the handle
    // and completes the future.  A cancel of the future cancels the dialog while its handle is still there.
    // A failure that is no Cancel completes it exceptionally with the DialogException of Dialogs; a query never.
    private static <T> CompletableFuture<T> pending(long handle, String title, Function<Long, T> read) {
        if (handle == 0) throw new OutOfMemoryError("no dialog handle could be made");
        Pending<T> future = new Pending<>(handle);
        boolean query = "gulvex_query".equals(title);
        Thread waiter = new Thread(() -> {
            T value = null;
            RuntimeException failure = null;
            ntake(handle, 0);  // the call's record becomes this thread's
            synchronized (future) {
                try (NativeMemory m = new NativeMemory()) {
                    DialogException failed = query ? null : Dialogs.lastFailure(m);
                    if (failed != null) throw failed;
                    value = read.apply(handle);
                } catch (RuntimeException e) {
                    failure = e;
                }
                nfree(handle);
                future.freed = true;
            }
            if (failure != null) future.completeExceptionally(failure);
            else future.complete(value);
        }, "gulvex dialog");
        waiter.setDaemon(true);
        waiter.start();
        return future;
    }

    private static final class Pending<T> extends CompletableFuture<T> {
        private final long handle;
        boolean freed;

        Pending(long handle) {
            this.handle = handle;
        }

        @Override
        public boolean cancel(boolean mayInterruptIfRunning) {
            synchronized (this) {
                if (!freed) ncancel(handle);
            }
            return super.cancel(mayInterruptIfRunning);
        }
    }

    // The text answer, read into Java: the handle's text goes with the handle.  The query marker is no answer.
    private static Optional<String> textAnswer(long handle) {
        long address = ntext(handle);
        if (address == 0 || Brendova.isQueryMarker(address)) return Optional.empty();
        return Optional.of(Brendova.text(address));
    }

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

    private static native long nstartMessageBox(long title, long message, long dialogType, long iconType,
                                                int defaultButton);

    private static native long nstartInputBox(long title, long message, long defaultInput);

    private static native long nstartSaveFileDialog(long title, long defaultPath, int patternCount, long patterns,
                                                    long description);

    private static native long nstartOpenFileDialog(long title, long defaultPath, int patternCount, long patterns,
                                                    long description, int allowMultipleSelects);

    private static native long nstartSelectFolderDialog(long title, long defaultPath);

    private static native long nstartColorChooser(long title, long defaultHexRgb, long defaultRgb);

    private static native int ntake(long handle, long resultRgb);

    private static native int nbutton(long handle);

    private static native long ntext(long handle);

    private static native void ncancel(long handle);

    private static native void nfree(long handle);
}

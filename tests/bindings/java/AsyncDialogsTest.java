import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Optional;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.TimeUnit;

import org.vartok.util.gulvex.AsyncDialogs;
import org.vartok.util.gulvex.DialogException;
import org.vartok.util.gulvex.Dialogs.Answer;
import org.vartok.util.gulvex.Dialogs.Buttons;
import org.vartok.util.gulvex.Dialogs.Icon;
import org.vartok.util.gulvex.Dialogs.Rgb;

/**
 * The dialogs as futures, through the stand-in programs of with_standins.sh: each future completes with the
 * answer Dialogs gives, only once the dialog has ended (the stand-in waits on a pipe for its exit status), and a
 * cancelled future ends its dialog, so that the next one is shown at once.
 */
public final class AsyncDialogsTest extends StandInTest {
    private static final Path STATUS = STANDINS.resolve("status");

    public static void main(String[] args) throws Exception {
        answers();
        failures();
        notBlocking();
        cancel();
        finish();
    }

    private static <T> T await(CompletableFuture<T> future) throws Exception {
        return future.get(20, TimeUnit.SECONDS);
    }

    private static void answers() throws Exception {
        answer("", 0);
        check("message yes", Answer.YES,
              await(AsyncDialogs.message("Java", "Go?", Buttons.YES_NO, Icon.QUESTION, Answer.YES)));
        answer("", 1);
        check("message cancel", Answer.CANCEL,
              await(AsyncDialogs.message("Java", "Go?", Buttons.OK_CANCEL, Icon.INFO, Answer.OK)));
        answer("Grüße, world\n", 0);
        check("typed text", Optional.of("Grüße, world"), await(AsyncDialogs.input("Java", "Name?", "start")));
        check("texts shown as given", true, lastDialog().contains("--entry-text=start"));
        answer("", 1);
        check("cancel is empty", Optional.empty(), await(AsyncDialogs.input("Java", "Name?", "")));
        answer("s3cret\n", 0);
        check("password", Optional.of("s3cret"), await(AsyncDialogs.password("Java", "Password?")));
        answer("/tmp/report.csv\n", 0);
        check("save", Optional.of(Path.of("/tmp/report.csv")),
              await(AsyncDialogs.save("Java", Path.of("/tmp"), List.of("*.csv"), "CSV")));
        answer("/etc/hostname\n", 0);
        check("open one", Optional.of(Path.of("/etc/hostname")),
              await(AsyncDialogs.openFile("Java", null, List.of(), null)));
        answer("/etc/hostname\n/etc/passwd\n", 0);
        check("open several", List.of(Path.of("/etc/hostname"), Path.of("/etc/passwd")),
              await(AsyncDialogs.openFiles("Java", null, List.of(), null)));
        answer("/tmp\n", 0);
        check("folder", Optional.of(Path.of("/tmp")), await(AsyncDialogs.selectFolder("Java", null)));
        answer("rgb(1,2,3)\n", 0);
        check("colour", Optional.of(new Rgb(1, 2, 3)), await(AsyncDialogs.color("Java", new Rgb(9, 9, 9))));
        check("query answers empty", Optional.empty(), await(AsyncDialogs.input("gulvex_query", "", "")));
    }

    // A failure completes the future with the DialogException that Dialogs throws; a Cancel stays empty.
    private static void failures() throws Exception {
        answer("", 255);
        Files.writeString(STANDINS.resolve("stderr"), "zenity: broken\n");
        List<CompletableFuture<?>> futures = List.of(
            AsyncDialogs.input("Java", "Name?", ""),
            AsyncDialogs.message("Java", "Go?", Buttons.OK_CANCEL, Icon.INFO, Answer.OK),
            AsyncDialogs.openFiles("Java", null, List.of(), null),
            AsyncDialogs.color("Java", null));
        for (CompletableFuture<?> future : futures) {
            String told = "";
            try {
                await(future);
            } catch (ExecutionException e) {
                if (e.getCause() instanceof DialogException) {
                    DialogException d = (DialogException) e.getCause();
                    told = d.reason() + ": " + d.getMessage();
                }
            }
            check("failure told", true,
                  told.startsWith("PROGRAM_FAILED: ") && told.contains("status 255, which is no answer: zenity: broken"));
        }
        Files.delete(STANDINS.resolve("stderr"));
        answer("", 1);
        check("cancel is still empty", Optional.empty(), await(AsyncDialogs.input("Java", "Name?", "")));
    }

    // The stand-in prints its answer, then waits for its exit status on a pipe.
    private static void statusThroughAPipe(String text) throws IOException, InterruptedException {
        Files.writeString(STANDINS.resolve("answer"), text);
        Files.deleteIfExists(STATUS);
        Process mkfifo = new ProcessBuilder("/usr/bin/mkfifo", STATUS.toString()).inheritIO().start();
        if (mkfifo.waitFor() != 0) throw new IOException("mkfifo failed");
    }

    private static void notBlocking() throws Exception {
        statusThroughAPipe("Ada\n");
        CompletableFuture<Optional<String>> name = AsyncDialogs.input("Java", "Name?", "");
        Thread.sleep(300);
        check("not done while the dialog is open", false, name.isDone());
        Files.writeString(STATUS, "0\n");  // the user answers
        check("done once it has ended", Optional.of("Ada"), await(name));
    }

    private static void cancel() throws Exception {
        statusThroughAPipe("never\n");
        CompletableFuture<Optional<String>> name = AsyncDialogs.input("Java", "Name?", "");
        Thread.sleep(300);
        check("cancelled", true, name.cancel(true));
        check("future cancelled", true, name.isCancelled());
        // The cancelled dialog is gone: the next one is shown and answers.
        Files.deleteIfExists(STATUS);
        answer("after\n", 0);
        check("the next dialog answers", Optional.of("after"), await(AsyncDialogs.input("Java", "Next?", "")));
    }
}

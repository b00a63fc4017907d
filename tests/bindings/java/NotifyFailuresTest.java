import java.io.IOException;
import java.nio.file.Files;

import org.vartok.util.gulvex.DialogException;
import org.vartok.util.gulvex.DialogException.Reason;
import org.vartok.util.gulvex.Dialogs;
import org.vartok.util.gulvex.Dialogs.Icon;

/**
 * notifyOrThrow where no notification program can show the popup. With a zenity older than 3.18 the "ok" message
 * box stands in: closed, it is no failure (as the Javadoc says), and its program's failure is thrown with its
 * reason. With the argument "nothing" the test runs where no display answers and there is no terminal: nothing
 * can show it, and NO_BACKEND is thrown.
 */
public final class NotifyFailuresTest extends StandInTest {

    public static void main(String[] args) throws IOException {
        if (args.length == 1 && args[0].equals("nothing")) {
            nothingShowsIt();
        } else {
            messageBoxStandsIn();
        }
        finish();
    }

    // What notifyOrThrow threw; null when it returned.
    private static DialogException thrown(Icon icon) {
        try {
            Dialogs.notifyOrThrow("Java", "Done", icon);
            return null;
        } catch (DialogException e) {
            return e;
        }
    }

    private static Reason reason(DialogException e) {
        return e == null ? null : e.reason();
    }

    private static void messageBoxStandsIn() throws IOException {
        answer("", 0);
        check("box closed with Ok", null, thrown(Icon.WARNING));
        check("the box has the popup's icon", true, lastDialog().startsWith("--warning "));
        answer("", 1);
        check("box closed: no failure", null, thrown(Icon.INFO));
        check("notify tells it was not shown", false, Dialogs.notify("Java", "Done", Icon.INFO));

        answer("", 255);
        Files.writeString(STANDINS.resolve("stderr"), "zenity: broken\n");
        DialogException failed = thrown(Icon.ERROR);
        check("box failed: its program's failure", Reason.PROGRAM_FAILED, reason(failed));
        check("box failed: the library's sentence", true,
              failed != null && failed.getMessage().contains("ended with status 255, which is no answer"));
        Files.delete(STANDINS.resolve("stderr"));
        answer("", 1);
        check("a Cancel after a failure is none", null, thrown(Icon.INFO));
        boolean notification = false;
        for (var call : dialogCalls()) notification |= call.contains("--notification");
        check("no zenity notification before 3.18", false, notification);
    }

    private static void nothingShowsIt() throws IOException {
        check("nothing can show it", Reason.NO_BACKEND, reason(thrown(Icon.INFO)));
        check("nothing was started", 0, dialogCalls().size());
        check("notify tells it was not shown", false, Dialogs.notify("Java", "Done", Icon.INFO));
    }
}

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Optional;

import org.vartok.util.gulvex.DialogException;
import org.vartok.util.gulvex.Dialogs;
import org.vartok.util.gulvex.Dialogs.Answer;
import org.vartok.util.gulvex.Dialogs.Buttons;
import org.vartok.util.gulvex.Dialogs.Icon;
import org.vartok.util.gulvex.Dialogs.Rgb;

/**
 * The Java layer over the native methods, through the stand-in programs of with_standins.sh: answers become
 * Java values (Optional, Path, List, an Answer per kind of buttons), a cancel becomes empty, a query answers
 * empty without reading the marker, and what reaches the dialog program is what the caller passed.
 */
public final class DialogsTest extends StandInTest {

    public static void main(String[] args) throws IOException {
        check("version", "3.15.1", Dialogs.version());
        messages();
        texts();
        files();
        colorAndNotify();
        failures();
        queries();
        finish();
    }

    private static void messages() throws IOException {
        // The library's 0 is Cancel, or No where the box has no Cancel.
        Object[][] cases = {
            {Buttons.OK, 0, Answer.OK},
            {Buttons.OK_CANCEL, 0, Answer.OK},
            {Buttons.OK_CANCEL, 1, Answer.CANCEL},
            {Buttons.YES_NO, 0, Answer.YES},
            {Buttons.YES_NO, 1, Answer.NO},
        };
        for (Object[] c : cases) {
            answer("", (Integer) c[1]);
            check("message " + c[0] + " status " + c[1], c[2],
                  Dialogs.message("Java", "Go?", (Buttons) c[0], Icon.QUESTION, Answer.YES));
        }
        answer("", 0);
        Dialogs.message("Plain", "Done.");
        check("plain message is an info box", true, lastDialog().contains("--info"));
    }

    private static void texts() throws IOException {
        answer("Grüße, world\n", 0);
        check("typed text", Optional.of("Grüße, world"), Dialogs.input("Java", "Name?", "start"));
        check("default offered", true, lastDialog().contains("--entry-text=start"));
        answer("", 1);
        check("cancel is empty", Optional.empty(), Dialogs.input("Java", "Name?", ""));
        answer("s3cret\n", 0);
        check("password", Optional.of("s3cret"), Dialogs.password("Java", "Password?"));
        check("password hidden", true, lastDialog().contains("--hide-text"));
        boolean refused = false;
        try {
            Dialogs.input("Java", "Name?", null);
        } catch (NullPointerException expected) {
            refused = true;
        }
        check("a null default is refused, not taken for a password", true, refused);
        answer("", 0);
        Dialogs.message("Can't stop", "Install into $HOME/bin? Path C:\\temp\\");
        check("quotes and dollars shown as written", true,
              lastDialog().contains("--title=Can't stop") && lastDialog().contains("Install into $HOME/bin?"));
    }

    private static void files() throws IOException {
        Path dir = Files.createDirectories(STANDINS.resolve("files"));
        Path a = Files.writeString(dir.resolve("a.txt"), "a");
        Path b = Files.writeString(dir.resolve("b b.md"), "b");

        answer(dir.resolve("new.txt") + "\n", 0);
        check("save", Optional.of(dir.resolve("new.txt")),
              Dialogs.save("Java", dir, List.of("*.txt", "*.md"), "Notes"));
        // A folder as the default path starts the dialog in it.
        check("save starts in the folder", true, lastDialog().contains("--filename=" + dir + "/"));
        check("save filter", true, lastDialog().contains("*.txt *.md"));

        answer(a + "\n" + b + "\n", 0);
        check("open several", List.of(a, b), Dialogs.openFiles("Java", null, List.of(), null));
        check("open multiple", true, lastDialog().contains("--multiple"));
        answer(a + "\n", 0);
        check("open one", Optional.of(a), Dialogs.openFile("Java", a));
        check("open one is not multiple", false, lastDialog().contains("--multiple"));
        answer("", 1);
        check("open cancelled", List.of(), Dialogs.openFiles("Java", dir, List.of("*.txt"), null));

        answer(dir + "\n", 0);
        check("folder", Optional.of(dir), Dialogs.selectFolder("Java", Path.of("/")));
    }

    private static void colorAndNotify() throws IOException {
        answer("rgb(255,128,0)\n", 0);
        check("color", Optional.of(new Rgb(255, 128, 0)), Dialogs.color("Java", new Rgb(0x12, 0xab, 0x9f)));
        check("color starts from the initial one", true, lastDialog().contains("--color=#12ab9f"));
        answer("", 1);
        check("color cancelled", Optional.empty(), Dialogs.color("Java", null));

        answer("", 0);
        check("notify", true, Dialogs.notify("Java", "Done", Icon.WARNING));
        check("notify through zenity", true, lastDialog().contains("--notification"));
        // A notification's program is started and left: its status is not read back, so it is no failure.
        answer("", 255);
        String told = "nothing";
        try {
            Dialogs.notifyOrThrow("Java", "Done", Icon.ERROR);
        } catch (DialogException e) {
            told = e.reason().toString();
        }
        check("a notification's status is not read", "nothing", told);
    }

    // A failure is thrown with its reason, a Cancel stays empty; a name holding "|" comes back whole.
    private static void failures() throws IOException {
        Path dir = Files.createDirectories(STANDINS.resolve("failures"));
        Path a = Files.writeString(dir.resolve("a.txt"), "a");
        Path bar = Files.writeString(dir.resolve("a|b.txt"), "ab");
        answer(a + "\n" + bar + "\n", 0);
        check("a name with a bar", List.of(a, bar), Dialogs.openFiles("Java", null, List.of(), null));

        Object[][] cases = {
            {255, "zenity: broken\n", "ended with status 255, which is no answer: zenity: broken"},
            {1, "(zenity:9): Gtk-WARNING **: cannot open display: :99\n", "could not open its display"},
        };
        for (Object[] c : cases) {
            answer("", (Integer) c[0]);
            Files.writeString(STANDINS.resolve("stderr"), (String) c[1]);
            String told = "";
            try {
                Dialogs.input("Java", "Name?", "");
            } catch (DialogException e) {
                told = e.reason() + ": " + e.getMessage();
            }
            check("input failure " + c[0], true, told.startsWith("PROGRAM_FAILED: ") && told.contains((String) c[2]));
            told = "";
            try {
                Dialogs.openFiles("Java", null, List.of(), null);
            } catch (DialogException e) {
                told = e.reason() + ": " + e.getMessage();
            }
            check("open failure " + c[0], true, told.startsWith("PROGRAM_FAILED: ") && told.contains((String) c[2]));
            Files.delete(STANDINS.resolve("stderr"));
        }
        answer("", 1);
        check("cancel is still empty", Optional.empty(), Dialogs.input("Java", "Name?", ""));
    }

    private static void queries() throws IOException {
        int before = dialogCalls().size();
        check("query input is empty", Optional.empty(), Dialogs.input("gulvex_query", "", ""));
        check("query word", "zenity", Dialogs.response());
        check("query folder is empty", Optional.empty(), Dialogs.selectFolder("gulvex_query", null));
        check("query files are none", List.of(), Dialogs.openFiles("gulvex_query", null, List.of(), null));
        check("queries run no dialog", before, dialogCalls().size());
    }
}

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;

import org.vartok.util.gulvex.Brendova;
import org.vartok.util.gulvex.NativeMemory;

/**
 * Calls every native method of Brendova from Java: the settings, a query of each dialog, a real answer of each
 * dialog through the stand-in programs of with_standins.sh (zenity, pactl), read back as Java strings.
 */
public final class BrendovaTest extends StandInTest {
    private static final String QUERY = "gulvex_query";

    public static void main(String[] args) throws IOException {
        try (NativeMemory m = new NativeMemory()) {
            settings(m);
            queries(m);
            answers(m);
            beep();
        }
        finish();
    }

    private static void settings(NativeMemory m) {
        check("version text", "3.15.1", Brendova.text(Brendova.ngulvex_getGlobalChar(m.text("gulvex_version"))));
        check("null name gives 0", 0L, Brendova.ngulvex_getGlobalChar(0));
        check("an int setting is no text", 0L, Brendova.ngulvex_getGlobalChar(m.text("gulvex_verbose")));
        check("needs text", true, Brendova.text(Brendova.ngulvex_getGlobalChar(m.text("gulvex_needs")))
                                           .contains("morlank on UNIX needs:"));
        check("silent is on", 1, Brendova.ngulvex_getGlobalInt(m.text("gulvex_silent")));
        check("unknown int", -1, Brendova.ngulvex_getGlobalInt(m.text("gulvex_nothing")));
        check("unknown set", -1, Brendova.ngulvex_setGlobalInt(m.text("gulvex_version"), 2));
        check("set curses", 1, Brendova.ngulvex_setGlobalInt(m.text("gulvex_allowCursesDialogs"), 1));
        check("read curses", 1, Brendova.ngulvex_getGlobalInt(m.text("gulvex_allowCursesDialogs")));
        check("reset curses", 0, Brendova.ngulvex_setGlobalInt(m.text("gulvex_allowCursesDialogs"), 0));
    }

    private static String response(NativeMemory m) {
        return Brendova.text(Brendova.ngulvex_getGlobalChar(m.text("gulvex_response")));
    }

    private static void queries(NativeMemory m) throws IOException {
        long q = m.text(QUERY);
        long patterns = m.texts("*.txt");
        check("query message", 1, Brendova.ngulvex_messageBox(q, m.text("m"), m.text("yesno"), m.text("question"), 1));
        check("query message word", "zenity", response(m));
        check("query notify", 1, Brendova.ngulvex_notifyPopup(q, m.text("m"), m.text("info")));
        check("query notify word", "zenity", response(m));
        String[] names = {"input", "save", "open", "folder", "color"};
        long[] results = {
            Brendova.ngulvex_inputBox(q, m.text("m"), m.text("")),
            Brendova.ngulvex_saveFileDialog(q, 0, 1, patterns, 0),
            Brendova.ngulvex_openFileDialog(q, 0, 1, patterns, 0, 1),
            Brendova.ngulvex_selectFolderDialog(q, 0),
            Brendova.ngulvex_colorChooser(q, m.text("#ff8000"), m.bytes(new byte[3]), m.allocate(3)),
        };
        for (int i = 0; i < names.length; ++i) {
            check("query " + names[i] + " gives the marker", true, Brendova.isQueryMarker(results[i]));
        }
        check("query color word", "zenity3", response(m));
        boolean refused = false;
        try {
            Brendova.text(Brendova.QUERY_MARKER);
        } catch (IllegalArgumentException expected) {
            refused = true;
        }
        check("the marker is not read as a text", true, refused);
        check("queries run no dialog", List.of(), dialogCalls());
    }

    private static void answers(NativeMemory m) throws IOException {
        long title = m.text("Java");

        answer("", 1);
        check("yesno answered No", 0, Brendova.ngulvex_messageBox(title, m.text("Go?"), m.text("yesno"),
                                                                   m.text("question"), 1));
        answer("", 0);
        check("okcancel answered Ok", 1, Brendova.ngulvex_messageBox(title, m.text("Go?"), m.text("okcancel"),
                                                                      m.text("info"), 0));
        check("message box called as a question", true, lastDialog().contains("--question"));

        answer("Grüße, world\n", 0);
        check("typed text comes back as UTF-8", "Grüße, world",
              Brendova.text(Brendova.ngulvex_inputBox(title, m.text("Name?"), m.text("start"))));
        check("default offered", true, lastDialog().contains("--entry-text=start"));
        answer("s3cret\n", 0);
        check("password", "s3cret", Brendova.text(Brendova.ngulvex_inputBox(title, m.text("Password?"), 0)));
        check("password hidden", true, lastDialog().contains("--hide-text"));
        answer("", 1);
        check("cancel gives 0", 0L, Brendova.ngulvex_inputBox(title, m.text("Name?"), m.text("")));

        Path dir = Files.createDirectories(STANDINS.resolve("files"));
        Path a = Files.writeString(dir.resolve("a.txt"), "a");
        Path b = Files.writeString(dir.resolve("b.md"), "b");
        long patterns = m.texts("*.txt", "*.md");

        answer(dir.resolve("new.txt") + "\n", 0);
        check("save", dir.resolve("new.txt").toString(), Brendova.text(Brendova.ngulvex_saveFileDialog(
                title, m.text(dir + "/"), 2, patterns, m.text("Notes"))));
        check("save filter", true, lastDialog().contains("*.txt *.md"));

        answer(a + "\n" + b + "\n", 0);
        check("open several", a + "|" + b, Brendova.text(Brendova.ngulvex_openFileDialog(
                title, 0, 2, patterns, m.text("Notes"), 1)));
        check("open multiple", true, lastDialog().contains("--multiple"));

        answer(dir + "\n", 0);
        check("folder", dir.toString(), Brendova.text(Brendova.ngulvex_selectFolderDialog(title, m.text("/"))));

        answer("rgb(255,128,0)\n", 0);
        long chosen = m.allocate(3);
        long grey = m.bytes((byte) 0x12, (byte) 0xab, (byte) 0x9f);
        check("color", "#ff8000", Brendova.text(Brendova.ngulvex_colorChooser(title, 0, grey, chosen)));
        check("color starts from the bytes", true, lastDialog().contains("--color=#12ab9f"));
        check("color bytes", "[-1, -128, 0]", Arrays.toString(NativeMemory.read(chosen, 3)));

        answer("", 0);
        check("notify", 1, Brendova.ngulvex_notifyPopup(title, m.text("Done"), m.text("info")));
        check("notify through zenity", true, lastDialog().contains("--notification"));
    }

    private static void beep() throws IOException {
        Brendova.gulvex_beep();
        List<List<String>> pactl = calls("pactl");
        check("beep loads a tone", List.of("load-module", "module-sine", "frequency=440"),
              pactl.isEmpty() ? null : pactl.get(0));
        check("beep unloads it", List.of("unload-module", "536870913"), pactl.size() < 2 ? null : pactl.get(1));
    }
}

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

/**
 * What the Java binding tests share: the answer the stand-in programs of with_standins.sh give next, the calls
 * they recorded, and the checks, each printed as "ok" or "FAIL".
 */
abstract class StandInTest {
    static final Path STANDINS = Path.of(Objects.requireNonNull(System.getenv("GVX_STANDINS")));
    private static int failures;

    /** The next stand-in program prints {@code text} and exits with {@code status}. */
    static void answer(String text, int status) throws IOException {
        Files.writeString(STANDINS.resolve("answer"), text);
        Files.writeString(STANDINS.resolve("status"), Integer.toString(status));
    }

    /** Every recorded call of {@code program}, as its argument lists. */
    static List<List<String>> calls(String program) throws IOException {
        Path log = STANDINS.resolve("calls.log");
        List<List<String>> calls = new ArrayList<>();
        if (!Files.exists(log)) return calls;
        String[] fields = new String(Files.readAllBytes(log), StandardCharsets.UTF_8).split("\0", -1);
        for (int i = 0; i + 1 < fields.length; ++i) {
            if (!fields[i].equals("CALL")) continue;
            String name = fields[++i];
            List<String> args = new ArrayList<>();
            while (++i < fields.length && !fields[i].equals("END")) args.add(fields[i]);
            if (name.equals(program)) calls.add(args);
        }
        return calls;
    }

    /** The zenity calls that showed a dialog (not its version probe). */
    static List<List<String>> dialogCalls() throws IOException {
        List<List<String>> dialogs = new ArrayList<>();
        for (List<String> call : calls("zenity")) {
            if (!call.equals(List.of("--version"))) dialogs.add(call);
        }
        return dialogs;
    }

    /** The arguments of the last dialog shown, joined by spaces; "" before any. */
    static String lastDialog() throws IOException {
        List<List<String>> dialogs = dialogCalls();
        return dialogs.isEmpty() ? "" : String.join(" ", dialogs.get(dialogs.size() - 1));
    }

    static void check(String what, Object expected, Object actual) {
        if (Objects.equals(expected, actual)) {
            System.out.println("ok   " + what);
        } else {
            ++failures;
            System.out.println("FAIL " + what + ": expected <" + expected + "> got <" + actual + ">");
        }
    }

    /** Ends the test: "all checks passed", or the count of failed checks and exit status 1. */
    static void finish() {
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}

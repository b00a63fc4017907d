package org.vartok.util.gulvex;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Properties;

/**
 * Loads a native library: from the path in a system property when it is set; else from the file that the
 * installation this jar was built for holds (the paths recorded in {@code installation.properties} when the jar
 * was made, for instance /usr/lib/x86_64-linux-gnu/libvartok_gulvex.so.3), when that file exists; else by its
 * name from {@code java.library.path}.
 */
final class Libraries {
    private Libraries() {}

    static void load(String pathProperty, String name) {
        String path = System.getProperty(pathProperty);
        if (path != null && !path.isEmpty()) {
            System.load(path);
            return;
        }
        String installed = installed(name);
        if (installed != null && Files.isRegularFile(Path.of(installed))) {
            System.load(installed);
            return;
        }
        System.loadLibrary(name);
    }

    // The recorded file of the library called name, or null.
    private static String installed(String name) {
        try (InputStream in = Libraries.class.getResourceAsStream("installation.properties")) {
            if (in == null) return null;
            Properties files = new Properties();
            files.load(in);
            String file = files.getProperty(name);
            return file == null || file.isEmpty() ? null : file;
        } catch (IOException | IllegalArgumentException e) {
            return null;
        }
    }
}

package org.vartok.util.gulvex;

/** Loads a native library from the path in a system property, or by name. */
final class Libraries {
    private Libraries() {}

    static void load(String pathProperty, String name) {
        String path = System.getProperty(pathProperty);
        if (path != null && !path.isEmpty()) {
            System.load(path);
        } else {
            System.loadLibrary(name);
        }
    }
}

/* Asks the installed library which backend a message box would use. */
#include <gulvex.h>
#include <stdio.h>

int main(void) {
    int const result = gulvex_messageBox("gulvex_query", "", "ok", "info", 0);
    printf("gulvex_version: %s\n", gulvex_version);
    printf("query result: %d\n", result);
    printf("gulvex_response: %s\n", gulvex_response);
    return gulvex_response[0] ? 0 : 1;
}

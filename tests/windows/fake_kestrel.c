/* SPDX-License-Identifier: Apache-2.0 */
/* A stand-in for the conversion utility, for the start-up test under Wine: it records the
 * command line it was given and writes one CDF file into the output folder (its last
 * argument), as the real utility leaves converted stacks there. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
    char path[MAX_PATH + 64];
    FILE* file;
    if (argc != 4) return 2;

    snprintf(path, sizeof path, "%s\\command-line.txt", argv[3]);
    file = fopen(path, "wb");
    if (file == NULL) return 3;
    fputs(GetCommandLineA(), file);
    fclose(file);

    snprintf(path, sizeof path, "%s\\converted.cdf", argv[3]);
    file = fopen(path, "wb");
    if (file == NULL) return 4;
    fputs(
        "<?xml version=\"1.0\"?>\r\n<?CDF VERSION=\"1.4\"?>\r\n<INSTALLATION>\r\n"
        "<SOFTPKG NAME=\"ConvertedPkg\" VERSION=\"2.0\"><TITLE>Converted</TITLE>"
        "<IMPLEMENTATION></IMPLEMENTATION></SOFTPKG>\r\n</INSTALLATION>\r\n",
        file);
    fclose(file);
    /* A failing exit status is ignored by the library; this one says nothing either way. */
    return 5;
}

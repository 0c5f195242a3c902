#include <stdio.h>
#include <string.h>

void NONO(void);

void fun(char *s)
{
    char d[81];
    int i, j = 0, k = 0;
    for (i = 0; s[i] != '\0'; i++)
    {
        if (s[i] >= '0' && s[i] <= '9')
            d[k++] = s[i];
        else
            s[j++] = s[i];
    }
    while (k > 0)
        s[j++] = d[--k];
    s[j] = '\0';
}

int main(void)
{
    char s[81] = "ab12cd3e45f";
    printf("Before: %s\n", s);
    fun(s);
    printf("After : %s\n", s);
    NONO();
    return 0;
}

/* 本函数从IN.DAT中逐行读入字符串，调用fun处理后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    char line[128];
    int n;
    in = fopen("IN.DAT", "r");
    if (in == NULL)
    {
        printf("Cannot open IN.DAT\n");
        return;
    }
    out = fopen("OUT.DAT", "w");
    if (out == NULL)
    {
        printf("Cannot create OUT.DAT\n");
        fclose(in);
        return;
    }
    while (fgets(line, 81, in) != NULL)
    {
        n = strlen(line);
        while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
            line[--n] = '\0';
        if (n == 0)
            continue;
        fun(line);
        fprintf(out, "[%s]\n", line);
    }
    fclose(in);
    fclose(out);
}

#include <stdio.h>
#include <string.h>
#define N 10

typedef struct
{
    char num[10];
    int s;
} STREC;

void NONO(void);

void fun(STREC a[], STREC b[], int m)
{
    int i, j;
    STREC t;
    for (i = 0; i < N - 1; i++)
        for (j = 0; j < N - 1 - i; j++)
            if (a[j].s > a[j + 1].s)
            {
                t = a[j];
                a[j] = a[j + 1];
                a[j + 1] = t;
            }
    for (i = 0; i < m; i++)
        b[i] = a[i];
}

int main(void)
{
    STREC s[N] = {{"GA005", 85}, {"GA003", 76}, {"GA002", 69}, {"GA004", 91}, {"GA001", 72},
                  {"GA007", 64}, {"GA008", 88}, {"GA006", 79}, {"GA010", 93}, {"GA009", 57}};
    STREC h[N] = {{"", 0}};
    int i, m = 3;
    fun(s, h, m);
    printf("The top %d students:\n", m);
    for (i = 0; i < m; i++)
        printf("%s %4d\n", h[i].num, h[i].s);
    NONO();
    return 0;
}

/* 本函数打开IN.DAT读入各组测试数据，调用fun后把结果写入OUT.DAT，请勿改动 */
void NONO(void)
{
    FILE *in, *out;
    STREC a[N], b[N];
    int g, i, m;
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
    for (g = 1; g <= 4; g++)
    {
        if (fscanf(in, "%d", &m) != 1 || m < 1 || m > N)
            break;
        for (i = 0; i < N; i++)
            fscanf(in, "%9s%d", a[i].num, &a[i].s);
        for (i = 0; i < N; i++)
        {
            strcpy(b[i].num, "-");
            b[i].s = -1;
        }
        fun(a, b, m);
        fprintf(out, "G%d:", g);
        for (i = 0; i < m; i++)
            fprintf(out, "%s=%d;", b[i].num, b[i].s);
        fprintf(out, "\n");
    }
    fclose(in);
    fclose(out);
}

#include <stdio.h>
#include <stdlib.h>
#define N 4

typedef struct
{
    char num[6];
    char name[10];
    int score;
} STU;

/* 把N个学生的记录写入二进制文件STU.DAT，再用fseek定位，从最后一条记录起逐条读出并输出 */
int main(void)
{
    STU s[N] = {{"1001", "Li", 86}, {"1002", "Wang", 73}, {"1003", "Zhao", 95}, {"1004", "Sun", 68}};
    STU t = {"", "", 0};
    FILE *fp;
    int k;
/**********found**********/
    fp = fopen("STU.DAT", "w");
    if (fp == NULL)
    {
        printf("Cannot open STU.DAT\n");
        exit(1);
    }
/**********found**********/
    fwrite(s, sizeof(STU), 1, fp);
    for (k = N - 1; k >= 0; k--)
    {
/**********found**********/
        fseek(fp, k, SEEK_SET);
        fread(&t, sizeof(STU), 1, fp);
        printf("%-5s %-6s %d\n", t.num, t.name, t.score);
    }
    fclose(fp);
    return 0;
}
